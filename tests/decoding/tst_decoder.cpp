#include "decoding/bytesink.h"
#include "decoding/converters.h"
#include "decoding/encodings.h"
#include "decoding/utf8.h"
#include "decoding/utf8output.h"

#include <QTest>

namespace {

QByteArray decoded(const QByteArray &name, const QByteArray &input)
{
    StringSink sink;
    make_decoder(name.toStdString())->decode(std::string_view(input.constData(), size_t(input.size())), sink);
    return QByteArray::fromStdString(sink.text);
}

// A literal with all its bytes, NULs included.
template <std::size_t N>
QByteArray bytes(const char (&literal)[N])
{
    return QByteArray(literal, int(N - 1));
}

} // namespace

class tst_Decoder : public QObject
{
    Q_OBJECT

private slots:
    void decodes_every_detector_name_data();
    void decodes_every_detector_name();
    void decodes_unicode_exactly_data();
    void decodes_unicode_exactly();
    void keeps_controls_as_themselves_data();
    void keeps_controls_as_themselves();
    void decodes_other_names_through_iconv_data();
    void decodes_other_names_through_iconv();
    void refuses_unknown_names();
    void decodes_across_internal_pieces_data();
    void decodes_across_internal_pieces();
    void decodes_across_icu_input_pieces_data();
    void decodes_across_icu_input_pieces();
    void decodes_the_same_at_every_offset_data();
    void decodes_the_same_at_every_offset();
};

// Each encoding the detector can name, with a sample of real text and the
// cases where real files need more than the strict standard.
void tst_Decoder::decodes_every_detector_name_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");   // UTF-8

    // clang-format off
    QTest::newRow("ascii") << QByteArray("ASCII") << bytes("\x70\x6c\x61\x69\x6e\x20\x74\x65\x78\x74\x0d\x0a\x09\x7e")
                         << bytes("plain text\x0d" "\x0a" "\x09" "~");
    QTest::newRow("big5") << QByteArray("BIG5") << bytes("\xa4\xa4\xa4\xe5\xa6\x72\xa1\x41\xc1\x63\xc5\xe9")
                         << bytes("中文字，繁體");
    QTest::newRow("big5-windows-euro") << QByteArray("BIG5") << bytes("\xa3\xe1")
                         << bytes("€");
    QTest::newRow("big5-invalid-ff") << QByteArray("BIG5") << bytes("\x61\xff")
                         << bytes("a\uFFFD");
    QTest::newRow("big5-truncated") << QByteArray("BIG5") << bytes("\xa4\xa4\xa4")
                         << bytes("中\uFFFD");
    QTest::newRow("big5-no-lead-keeps-ascii") << QByteArray("BIG5") << bytes("\xa4\xa4\x81\x40")
                         << bytes("中\uFFFD@");
    QTest::newRow("euc-jp") << QByteArray("EUC-JP") << bytes("\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xa5\xc6\xa5\xad\xa5\xb9\xa5\xc8\xa1\xa2\x8e\xb6\x8e\xc0\x8e\xb6\x8e\xc5")
                         << bytes("日本語のテキスト、ｶﾀｶﾅ");
    QTest::newRow("euc-jp-nec-row13") << QByteArray("EUC-JP") << bytes("\xad\xa1\xad\xb5\xad\xe2\xad\xea")
                         << bytes("①Ⅰ№㈱");
    QTest::newRow("euc-jp-cp51932-ibm") << QByteArray("EUC-JP") << bytes("\xfc\xe2\xf9\xa1")
                         << bytes("髙纊");
    QTest::newRow("euc-jp-ms-ibm") << QByteArray("EUC-JP") << bytes("\x8f\xf3\xf3")
                         << bytes("ⅰ");
    QTest::newRow("euc-jp-jisx0212") << QByteArray("EUC-JP") << bytes("\x8f\xb0\xa1")
                         << bytes("丂");
    QTest::newRow("euc-jp-invalid") << QByteArray("EUC-JP") << bytes("\x61\x80\x62\x8e\x41\xa4")
                         << bytes("a\uFFFDb\uFFFDA\uFFFD");
    QTest::newRow("euc-kr") << QByteArray("EUC-KR") << bytes("\xc7\xd1\xb1\xb9\xbe\xee\x20\xc5\xd8\xbd\xba\xc6\xae")
                         << bytes("한국어 텍스트");
    QTest::newRow("uhc") << QByteArray("UHC") << bytes("\x8c\x63\xb9\xe6\xb0\xa2\xc7\xcf")
                         << bytes("똠방각하");
    QTest::newRow("uhc-invalid") << QByteArray("UHC") << bytes("\xb0\x20\x80\xff")
                         << bytes("\uFFFD \uFFFD\uFFFD");
    QTest::newRow("uhc-unmapped-keeps-ascii") << QByteArray("UHC") << bytes("\xb0\xa2\xc7\x41")
                         << bytes("각\uFFFDA");
    QTest::newRow("euc-tw") << QByteArray("EUC-TW") << bytes("\xc4\xe3\xc5\xc6")
                         << bytes("中文");
    QTest::newRow("euc-tw-planes") << QByteArray("EUC-TW") << bytes("\x8e\xa1\xc4\xe3\x8e\xa2\xa1\xa1\x8e\xa3\xa1\xa1\x8e\xa7\xa1\xa1")
                         << bytes("中乂丨\U00020055");
    // A well-formed code with no character is one U+FFFD, and invents none after it.
    QTest::newRow("euc-tw-unassigned-four-bytes") << QByteArray("EUC-TW") << bytes("A\x8e\xa8\xa1\xa1" "B\x8e\xa3\xf2\xc4\x8e\xb0\xfe\xfe")
                         << bytes("A\uFFFDB\uFFFD\uFFFD");
    QTest::newRow("euc-tw-unassigned-pair") << QByteArray("EUC-TW") << bytes("\xfe\xfe\xc4\xe3")
                         << bytes("\uFFFD中");
    QTest::newRow("euc-tw-broken-codes-keep-ascii") << QByteArray("EUC-TW") << bytes("\x8e" "a\x8e\xa2" "b\x8e\xa2\xa1" "c\xc4" "d\x8e\xa2\xa1")
                         << bytes("\uFFFD" "a\uFFFD" "b\uFFFD" "c\uFFFD" "d\uFFFD");
    QTest::newRow("gb18030") << QByteArray("GB18030") << bytes("\xd6\xd0\xce\xc4\xbc\xf2\xcc\xe5\xa2\xe3\x94\x39\xfc\x36\xa8\xa6")
                         << bytes("中文简体€😀é");
    QTest::newRow("gb18030-truncated") << QByteArray("GB18030") << bytes("\xd6\xd0\x81\x30")
                         << bytes("中\uFFFD");
    QTest::newRow("gb18030-truncated-four-bytes") << QByteArray("GB18030") << bytes("\xd6\xd0\x81\x30\x81")
                         << bytes("中\uFFFD");
    QTest::newRow("gb18030-broken-four-bytes-keep-ascii") << QByteArray("GB18030") << bytes("\x81\x30\x61\x81\x30\x81\x0a")
                         << bytes("\uFFFD" "0a\uFFFD" "0\uFFFD\x0a");
    // 0x80 is the euro sign, as code page 936 (Windows' GBK) has it.
    QTest::newRow("gb18030-single-80-ff") << QByteArray("GB18030") << bytes("\x80\xff")
                         << bytes("€\uFFFD");
    QTest::newRow("gb18030-supplementary-planes") << QByteArray("GB18030") << bytes("\x90\x30\x81\x30\xe3\x32\x9a\x35")
                         << bytes("\U00010000\U0010FFFF");
    QTest::newRow("gb18030-unassigned-four-bytes") << QByteArray("GB18030") << bytes("\x84\x31\xa5\x30\xe3\x32\x9a\x36\xfe\x39\xfe\x39")
                         << bytes("\uFFFD\uFFFD\uFFFD");
    // The 2022 edition on every system: the codes it took out of private use,
    // the four-byte codes it gave the private-use code points instead, and
    // the codes that stayed.
    QTest::newRow("gb18030-2022-vertical-forms") << QByteArray("GB18030") << bytes("\xa6\xd9\xa6\xda\xa6\xdb\xa6\xdf\xa6\xec\xa6\xed\xa6\xf3")
                         << bytes("\uFE10\uFE12\uFE11\uFE16\uFE17\uFE18\uFE19");
    QTest::newRow("gb18030-2022-components") << QByteArray("GB18030") << bytes("\xfe\x59\xfe\x61\xfe\x66\xfe\x67\xfe\x6d\xfe\x7e\xfe\x90\xfe\xa0")
                         << bytes("\u9FB4\u9FB5\u9FB6\u9FB7\u9FB8\u9FB9\u9FBA\u9FBB");
    QTest::newRow("gb18030-2022-swapped-four-bytes") << QByteArray("GB18030")
                         << bytes("\x84\x31\x82\x36\x84\x31\x82\x37\x84\x31\x82\x38\x84\x31\x83\x35\x82\x35\x90\x37\x82\x35\x91\x34")
                         << bytes("\uE78D\uE78F\uE78E\uE796\uE81E\uE864");
    QTest::newRow("gb18030-2022-neighbours-unchanged") << QByteArray("GB18030") << bytes("\xa6\xe0\xfe\x51\xfe\x91\x84\x31\x82\x35\x84\x31\x83\x36")
                         << bytes("\uFE35\uE816\uE855\uFE0F\uFE1A");
    QTest::newRow("gb18030-m-acute-2005") << QByteArray("GB18030") << bytes("\xa8\xbc\x81\x35\xf4\x37")
                         << bytes("\u1E3F\uE7C7");
    QTest::newRow("gb18030-ideographic-space") << QByteArray("GB18030") << bytes("\xa1\xa1\xa3\xa0")
                         << bytes("\u3000\u3000");
    QTest::newRow("hz") << QByteArray("HZ-GB-2312") << bytes("\x7e\x7b\x56\x50\x4e\x44\x7e\x7d\x20\x74\x65\x78\x74")
                         << bytes("中文 text");
    // RFC 1843: "~" and a line break wrap a long line; empty and adjacent GB runs.
    QTest::newRow("hz-line-continuation") << QByteArray("HZ-GB-2312") << bytes("~{R;~}~\n~{R;~}")
                         << bytes("一一");
    QTest::newRow("hz-adjacent-and-empty-gb") << QByteArray("HZ-GB-2312") << bytes("~{R;~}~{R;~}~{~}~~")
                         << bytes("一一~");
    QTest::newRow("hz-outside-gb2312") << QByteArray("HZ-GB-2312") << bytes("~{*!\"!x!}~R;~}")
                         << bytes("\uFFFD\uFFFD\uFFFD\uFFFD一");
    QTest::newRow("hz-stray-tildes-kept") << QByteArray("HZ-GB-2312") << bytes("a~}b~x~")
                         << bytes("a\uFFFD}b\uFFFDx\uFFFD");
    QTest::newRow("hz-odd-byte-keeps-end-of-gb") << QByteArray("HZ-GB-2312") << bytes("~{R~}b")
                         << bytes("\uFFFDb");
    QTest::newRow("hz-line-break-in-gb") << QByteArray("HZ-GB-2312") << bytes("~{0!\n0!\r\n0~}")
                         << bytes("啊\n啊\r\n\uFFFD");
    QTest::newRow("hz-ascii-escapes-in-gb") << QByteArray("HZ-GB-2312") << bytes("~{0!~{0!~~0!~\n0!~}")
                         << bytes("啊啊~啊啊");
    QTest::newRow("hz-gb2312-as-gb18030") << QByteArray("HZ-GB-2312") << bytes("~{!*!$~}")
                         << bytes("\u2014\u00B7");
    QTest::newRow("ibm852") << QByteArray("IBM852") << bytes("\x9d\xa2\x64\xab\x20\xbe\xa2\x88\x86")
                         << bytes("Łódź żółć");
    QTest::newRow("ibm855") << QByteArray("IBM855") << bytes("\xdd\xe1\xb7\xeb\xa8\xe5\x20\xd2\xb7\xe1")
                         << bytes("Привет мир");
    QTest::newRow("ibm865") << QByteArray("IBM865") << bytes("Bl\x86" "b\x91rsyltet\x9by, \x9dre \xaf")
                         << bytes("Blåbærsyltetøy, Øre ¤");
    QTest::newRow("ibm866") << QByteArray("IBM866") << bytes("\x8f\xe0\xa8\xa2\xa5\xe2\x20\xac\xa8\xe0")
                         << bytes("Привет мир");
    QTest::newRow("ibm866-controls-kept") << QByteArray("IBM866") << bytes("\x1a\x1c\x7f\x00")
                         << bytes("\x1a" "\x1c" "\x7f" "\x00" "");
    QTest::newRow("iso-2022-cn") << QByteArray("ISO-2022-CN") << bytes("\x1b\x24\x29\x41\x0e\x56\x50\x4e\x44\x0f\x20\x6f\x6b")
                         << bytes("中文 ok");
    QTest::newRow("iso-2022-cn-stray-so") << QByteArray("ISO-2022-CN") << bytes("\x0e")
                         << bytes("\uFFFD");
    QTest::newRow("iso-2022-cn-stray-so-in-text") << QByteArray("ISO-2022-CN") << bytes("\x41\x0e\x42\x43")
                         << bytes("A\uFFFDBC");
    // A designation takes effect at once, also while shifted out.
    QTest::newRow("iso-2022-cn-designation-while-shifted") << QByteArray("ISO-2022-CN") << bytes("\x1b$)A\x0e" "3w\x1b$)GR{\x0f")
                         << bytes("橱紇");
    QTest::newRow("iso-2022-cn-designation-before-pair") << QByteArray("ISO-2022-CN") << bytes("\x1b$)A\x0e\x1b$)GD!")
                         << bytes("一");
    QTest::newRow("iso-2022-cn-every-set") << QByteArray("ISO-2022-CN")
                         << bytes("\x1b$)A\x0e" "0!\x1b$)G" "D!\x1b$)E" "0!\x0f\x1b$*H\x1bN!!\x1b$+I\x1bO!!\x1b$+M\x1bO!!")
                         << bytes("啊一啊乂丨\U00020055");
    // An unassigned code is one U+FFFD; the pairs after it keep their bytes.
    QTest::newRow("iso-2022-cn-unassigned-gb2312") << QByteArray("ISO-2022-CN") << bytes("\x1b$)A\x0e*!0!0!\x0f" "a")
                         << bytes("\uFFFD啊啊a");
    QTest::newRow("iso-2022-cn-unassigned-cns") << QByteArray("ISO-2022-CN") << bytes("\x1b$)G\x0e/!D!D!\x0f" "a")
                         << bytes("\uFFFD一一a");
    QTest::newRow("iso-2022-cn-unassigned-iso-ir-165") << QByteArray("ISO-2022-CN") << bytes("\x1b$)E\x0e+!0!0!\x0f" "a")
                         << bytes("\uFFFD啊啊a");
    QTest::newRow("iso-2022-cn-unassigned-single-shifted") << QByteArray("ISO-2022-CN") << bytes("\x1b$*H\x1bN~~ab\x1b$+I\x1bO~~cd")
                         << bytes("\uFFFDab\uFFFDcd");
    QTest::newRow("iso-2022-cn-broken-codes-keep-ascii") << QByteArray("ISO-2022-CN") << bytes("\x1b$)A\x0e" "0\x0f" "a\x1bN! b\x1bO!!\x1bx\xb0")
                         << bytes("\uFFFD" "a\uFFFD b\uFFFD\x1bx\uFFFD");
    // Each line begins in ASCII.
    QTest::newRow("iso-2022-cn-line-break-shifts-in") << QByteArray("ISO-2022-CN") << bytes("\x1b$)A\x0e" "0!\n0!\x0f")
                         << bytes("啊\n0!");
    // What real files get wrong, read as meant: a designation from an earlier line, SS2 with none.
    QTest::newRow("iso-2022-cn-designation-kept-across-lines") << QByteArray("ISO-2022-CN") << bytes("\x1b$)A\x0e" "0!\r\n\x0e" "0!\x0f")
                         << bytes("啊\r\n啊");
    QTest::newRow("iso-2022-cn-ss2-undesignated") << QByteArray("ISO-2022-CN") << bytes("\x1bN!!")
                         << bytes("乂");
    QTest::newRow("iso-2022-cn-gb2312-as-gb18030") << QByteArray("ISO-2022-CN") << bytes("\x1b$)A\x0e!*!$\x1b$)E!*!$\x0f")
                         << bytes("\u2014\u00B7\u2014\u00B7");
    QTest::newRow("iso-2022-jp") << QByteArray("ISO-2022-JP") << bytes("\x1b\x24\x42\x46\x7c\x4b\x5c\x38\x6c\x1b\x28\x42\x20\x61\x62\x63")
                         << bytes("日本語 abc");
    QTest::newRow("iso-2022-jp-cp932-row13") << QByteArray("ISO-2022-JP") << bytes("\x1b\x24\x42\x2d\x21\x2d\x35\x1b\x28\x42")
                         << bytes("①Ⅰ");
    QTest::newRow("iso-2022-jp-katakana-esc") << QByteArray("ISO-2022-JP") << bytes("\x1b\x28\x49\x31\x33\x1b\x28\x42")
                         << bytes("ｱｳ");
    QTest::newRow("iso-2022-jp-katakana-so") << QByteArray("ISO-2022-JP") << bytes("\x61\x0e\x31\x33\x0f\x62")
                         << bytes("aｱｳb");
    QTest::newRow("iso-2022-jp-katakana-8bit") << QByteArray("ISO-2022-JP") << bytes("\xb1\xb3")
                         << bytes("ｱｳ");
    QTest::newRow("iso-2022-jp-roman") << QByteArray("ISO-2022-JP") << bytes("\x1b\x28\x4a\x5c\x7e\x1b\x28\x42\x5c\x7e")
                         << bytes("¥‾\\~");
    QTest::newRow("iso-2022-jp-jisx0212") << QByteArray("ISO-2022-JP") << bytes("\x1b\x24\x28\x44\x30\x21\x1b\x28\x42")
                         << bytes("丂");
    QTest::newRow("iso-2022-jp-bad-escape") << QByteArray("ISO-2022-JP") << bytes("\x1b\x24\x5a\x78")
                         << bytes("\uFFFD$Zx");
    QTest::newRow("iso-2022-jp-truncated") << QByteArray("ISO-2022-JP") << bytes("\x1b\x24\x42\x46")
                         << bytes("\uFFFD");
    QTest::newRow("iso-2022-kr") << QByteArray("ISO-2022-KR") << bytes("\x1b\x24\x29\x43\x0e\x47\x51\x31\x39\x3e\x6e\x0f")
                         << bytes("한국어");
    QTest::newRow("iso-2022-kr-ascii-outside-so") << QByteArray("ISO-2022-KR") << bytes("\x1b\x24\x29\x43" "C:\\dir\\file")
                         << bytes("C:\\dir\\file");
    QTest::newRow("iso-2022-kr-unassigned-pair") << QByteArray("ISO-2022-KR") << bytes("\x1b$)C\x0e\"i0!0!\x0f")
                         << bytes("\uFFFD가가");
    QTest::newRow("iso-2022-kr-line-break-shifts-in") << QByteArray("ISO-2022-KR") << bytes("\x1b$)C\x0e" "0!\n0!")
                         << bytes("가\n0!");
    QTest::newRow("iso-2022-kr-no-header") << QByteArray("ISO-2022-KR") << bytes("\x0e" "0!\x0f" "a\x1bN")
                         << bytes("가a\x1bN");
    QTest::newRow("iso-8859-1-as-windows") << QByteArray("ISO-8859-1") << bytes("\x63\x61\x66\xe9\x20\x93\x71\x94\x20\x80")
                         << bytes("café “q” €");
    QTest::newRow("iso-8859-2") << QByteArray("ISO-8859-2") << bytes("\xa3\xf3\x64\xbc\x20\xbf\xf3\xb3\xe6")
                         << bytes("Łódź żółć");
    QTest::newRow("iso-8859-3") << QByteArray("ISO-8859-3") << bytes("\xa1\x61\x6c\x20\x47\xb1\x61\x72\x67\xb1\x75\x72")
                         << bytes("Ħal Għargħur");
    QTest::newRow("iso-8859-3-unassigned") << QByteArray("ISO-8859-3") << bytes("\x61\xa5\x62")
                         << bytes("a\uFFFDb");
    QTest::newRow("iso-8859-4") << QByteArray("ISO-8859-4") << bytes("\xc0\x62\x65\x6c\x65\x20\xf3\xba\x64\x65")
                         << bytes("Ābele ķēde");
    QTest::newRow("iso-8859-5") << QByteArray("ISO-8859-5") << bytes("\xbf\xe0\xd8\xd2\xd5\xe2\x20\xdc\xd8\xe0")
                         << bytes("Привет мир");
    QTest::newRow("iso-8859-6") << QByteArray("ISO-8859-6") << bytes("\xe5\xd1\xcd\xc8\xc7\x20\xc8\xc7\xe4\xd9\xc7\xe4\xe5")
                         << bytes("مرحبا بالعالم");
    QTest::newRow("iso-8859-6-unassigned") << QByteArray("ISO-8859-6") << bytes("\xa1")
                         << bytes("\uFFFD");
    QTest::newRow("iso-8859-7") << QByteArray("ISO-8859-7") << bytes("\xc5\xeb\xeb\xe7\xed\xe9\xea\xdc")
                         << bytes("Ελληνικά");
    QTest::newRow("iso-8859-8") << QByteArray("ISO-8859-8") << bytes("\xf9\xec\xe5\xed\x20\xf2\xe5\xec\xed")
                         << bytes("שלום עולם");
    QTest::newRow("iso-8859-9-as-windows") << QByteArray("ISO-8859-9") << bytes("\xdd\x73\x74\x61\x6e\x62\x75\x6c\x20\xf0\xfc\xfe\xf6\xe7")
                         << bytes("İstanbul ğüşöç");
    QTest::newRow("iso-8859-10") << QByteArray("ISO-8859-10") << bytes("\xaf\x20\xbb\x20\xbe")
                         << bytes("Ŋ ŧ ū");
    QTest::newRow("iso-8859-11") << QByteArray("ISO-8859-11") << bytes("\xc0\xd2\xc9\xd2\xe4\xb7\xc2")
                         << bytes("ภาษาไทย");
    QTest::newRow("iso-8859-13") << QByteArray("ISO-8859-13") << bytes("\xc0\xfe\x75\x6f\x6c\x61\x73\x20\xe0\xe8\xe6")
                         << bytes("Ąžuolas ąčę");
    QTest::newRow("iso-8859-15") << QByteArray("ISO-8859-15") << bytes("\xa4\x20\xbc\x75\x76\x72\x65\x20\xbe")
                         << bytes("€ Œuvre Ÿ");
    QTest::newRow("iso-8859-16") << QByteArray("ISO-8859-16") << bytes("\xaa\x63\x6f\x61\x6c\xe3\x20\xde\x61\x72\xe3")
                         << bytes("Școală Țară");
    QTest::newRow("koi8-r") << QByteArray("KOI8-R") << bytes("\xf0\xd2\xc9\xd7\xc5\xd4\x20\xcd\xc9\xd2")
                         << bytes("Привет мир");
    QTest::newRow("mac-centraleurope") << QByteArray("MAC-CENTRALEUROPE") << bytes("\xfc\x97\x64\x90\x20\xfd\x97\xb8\x8d")
                         << bytes("Łódź żółć");
    QTest::newRow("mac-cyrillic") << QByteArray("MAC-CYRILLIC") << bytes("\x8f\xf0\xe8\xe2\xe5\xf2\x20\xec\xe8\xf0")
                         << bytes("Привет мир");
    QTest::newRow("shift_jis") << QByteArray("SHIFT_JIS") << bytes("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\x81\x41\xb6\xc0\xb6\xc5")
                         << bytes("日本語のテキスト、ｶﾀｶﾅ");
    QTest::newRow("shift_jis-cp932-nec-row13") << QByteArray("SHIFT_JIS") << bytes("\x87\x40\x87\x53\x87\x54\x87\x5d\x87\x8a\x87\x82\x81\xe0\x87\x93\x87\x94")
                         << bytes("①⑳ⅠⅩ㈱№≒∮∑");
    QTest::newRow("shift_jis-cp932-nec-ibm") << QByteArray("SHIFT_JIS") << bytes("\xed\x40\xee\xe0")
                         << bytes("纊髙");
    QTest::newRow("shift_jis-cp932-ibm") << QByteArray("SHIFT_JIS") << bytes("\xee\xe0\xed\x95\xee\xef\xee\xfa\xee\xfb")
                         << bytes("髙﨑ⅰ￤＇");
    QTest::newRow("shift_jis-backslash-tilde") << QByteArray("SHIFT_JIS") << bytes("\x5c\x7e\x81\x5f\x81\x60")
                         << bytes("\\~＼～");
    QTest::newRow("shift_jis-invalid-singles") << QByteArray("SHIFT_JIS") << bytes("\x80\xa0\xfd\xfe\xff")
                         << bytes("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    QTest::newRow("shift_jis-bad-trail") << QByteArray("SHIFT_JIS") << bytes("\x82\x20\x61")
                         << bytes("\uFFFD a");
    QTest::newRow("shift_jis-unmapped-keeps-ascii") << QByteArray("SHIFT_JIS") << bytes("\x82\x40\x82\x41")
                         << bytes("\uFFFD@\uFFFDA");
    QTest::newRow("shift_jis-truncated") << QByteArray("SHIFT_JIS") << bytes("\x61\x82")
                         << bytes("a\uFFFD");
    QTest::newRow("tis-620") << QByteArray("TIS-620") << bytes("\xc0\xd2\xc9\xd2\xe4\xb7\xc2")
                         << bytes("ภาษาไทย");
    QTest::newRow("tis-620-windows-additions") << QByteArray("TIS-620") << bytes("\x80\x85\x93\x94")
                         << bytes("€…“”");
    QTest::newRow("tis-620-unassigned") << QByteArray("TIS-620") << bytes("\xdb")
                         << bytes("\uFFFD");
    QTest::newRow("viscii") << QByteArray("VISCII") << bytes("\x54\x69\xaa\x6e\x67\x20\x56\x69\xae\x74")
                         << bytes("Tiếng Việt");
    QTest::newRow("viscii-letters-in-c0") << QByteArray("VISCII") << bytes("\x02\x14\x1e")
                         << bytes("ẲỶỴ");
    QTest::newRow("windows-1250") << QByteArray("WINDOWS-1250") << bytes("\xa3\xf3\x64\x9f\x20\x84\xbf\xf3\xb3\xe6\x94")
                         << bytes("Łódź „żółć”");
    QTest::newRow("windows-1251") << QByteArray("WINDOWS-1251") << bytes("\xcf\xf0\xe8\xe2\xe5\xf2\x2c\x20\xab\xec\xe8\xf0\xbb")
                         << bytes("Привет, «мир»");
    QTest::newRow("windows-1252") << QByteArray("WINDOWS-1252") << bytes("\x63\x61\x66\xe9\x20\x93\x71\x75\x6f\x74\x65\x94\x20\x96\x20\x80")
                         << bytes("café “quote” – €");
    QTest::newRow("windows-1253") << QByteArray("WINDOWS-1253") << bytes("\xc5\xeb\xeb\xe7\xed\xe9\xea\xdc")
                         << bytes("Ελληνικά");
    QTest::newRow("windows-1253-unassigned") << QByteArray("WINDOWS-1253") << bytes("\xaa")
                         << bytes("\uFFFD");
    QTest::newRow("windows-1252-unassigned") << QByteArray("WINDOWS-1252") << bytes("\x81\x8d")
                         << bytes("\uFFFD\uFFFD");
    QTest::newRow("windows-1255") << QByteArray("WINDOWS-1255") << bytes("\xf9\xec\xe5\xed")
                         << bytes("שלום");
    QTest::newRow("windows-1255-marks-not-composed") << QByteArray("WINDOWS-1255") << bytes("\xe1\xcc")
                         << bytes("ב\u05BC");
    QTest::newRow("windows-1256") << QByteArray("WINDOWS-1256") << bytes("\xe3\xd1\xcd\xc8\xc7")
                         << bytes("مرحبا");
    QTest::newRow("windows-1257") << QByteArray("WINDOWS-1257") << bytes("\xc0\xfe\x75\x6f\x6c\x61\x73")
                         << bytes("Ąžuolas");
    QTest::newRow("windows-1258-marks-not-composed") << QByteArray("WINDOWS-1258") << bytes("\x56\x69\xea\xf2\x74")
                         << bytes("Viê\u0323t");
    // clang-format on
}

void tst_Decoder::decodes_every_detector_name()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(decoded(name, input), expected);
}

void tst_Decoder::decodes_unicode_exactly_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");   // UTF-8

    // clang-format off
    QTest::newRow("utf8") << QByteArray("UTF-8") << bytes("a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80") << bytes("aéあ😀");
    QTest::newRow("utf8-bom") << QByteArray("UTF-8") << bytes("\xEF\xBB\xBF" "a\xEF\xBB\xBF") << bytes("a\uFEFF");
    QTest::newRow("utf8-controls-and-nul") << QByteArray("UTF-8") << bytes("\0\x01\r\n\r\x7F") << bytes("\0\x01\r\n\r\x7F");
    // The Unicode Standard's example of maximal subparts (table 3-8).
    QTest::newRow("utf8-maximal-subparts") << QByteArray("UTF-8") << bytes("\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64")
                                           << bytes("a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd");
    QTest::newRow("utf8-overlongs") << QByteArray("UTF-8") << bytes("\xC0\xAF\xE0\x80\xBF\xF0\x81\x82\x41")
                                    << bytes("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDA");
    QTest::newRow("utf8-surrogate") << QByteArray("UTF-8") << bytes("\xED\xA0\x80\xED\xBF\xBF") << bytes("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    QTest::newRow("utf8-past-10ffff") << QByteArray("UTF-8") << bytes("\xF4\x90\x80\x80\xF5\xFF") << bytes("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    QTest::newRow("utf8-truncated-at-end") << QByteArray("UTF-8") << bytes("a\xE3\x81") << bytes("a\uFFFD");
    // The label when the detector names nothing, as for binary files.
    QTest::newRow("utf8-undetected-maximal-subparts") << QByteArray("utf-8") << bytes("\xE3\x89\x55") << bytes("\uFFFDU");
    QTest::newRow("utf8-binary") << QByteArray("UTF-8") << bytes("\x89PNG\r\n\x1a\n\0\xff") << bytes("\uFFFDPNG\r\n\x1a\n\0\uFFFD");
    QTest::newRow("utf16le-bom") << QByteArray("UTF-16") << bytes("\xFF\xFE" "a\0\x42\x30\x3D\xD8\x00\xDE") << bytes("aあ😀");
    QTest::newRow("utf16be-bom") << QByteArray("UTF-16") << bytes("\xFE\xFF\0a\x30\x42") << bytes("aあ");
    QTest::newRow("utf16-no-bom-is-big-endian") << QByteArray("UTF-16") << bytes("\0a\x30\x42") << bytes("aあ");
    QTest::newRow("utf16-later-feff-kept") << QByteArray("UTF-16") << bytes("\xFF\xFE" "a\0\xFF\xFE") << bytes("a\uFEFF");
    QTest::newRow("utf16-lone-high-surrogate") << QByteArray("UTF-16") << bytes("\xFF\xFE\x3D\xD8" "a\0") << bytes("\uFFFDa");
    QTest::newRow("utf16-lone-low-surrogate") << QByteArray("UTF-16") << bytes("\xFF\xFE\x00\xDE" "a\0") << bytes("\uFFFDa");
    QTest::newRow("utf16-odd-byte-at-end") << QByteArray("UTF-16") << bytes("\xFF\xFE" "a\0b") << bytes("a\uFFFD");
    QTest::newRow("utf16-high-surrogate-and-odd-byte-at-end") << QByteArray("UTF-16") << bytes("\xFF\xFE" "a\0\x3D\xD8\x00")
                                                            << bytes("a\uFFFD");
    QTest::newRow("utf16be-surrogates") << QByteArray("UTF-16") << bytes("\xFE\xFF\xD8\x3D\xDE\x00\xDC\x00\xD8\x3D\0a")
                                        << bytes("😀\uFFFD\uFFFDa");
    QTest::newRow("utf16le-two-byte-utf8") << QByteArray("UTF-16") << bytes("\xFF\xFE\xE9\0\xFF\x07\x00\x08")
                                           << bytes("é\u07FF\u0800");
    // Runs of ASCII long enough to be copied in blocks, broken by other characters in them.
    QTest::newRow("utf16le-ascii-runs") << QByteArray("UTF-16")
                                        << bytes("\xFF\xFE" "a\0b\0c\0d\0e\0f\0g\0h\0i\0j\0\x42\x30k\0l\0m\0n\0o\0p\0q\0r\0\x80\0s\0")
                                        << bytes("abcdefghijあklmnopqr\u0080s");
    QTest::newRow("utf16be-ascii-runs") << QByteArray("UTF-16")
                                        << bytes("\0a\0b\0c\0d\0e\0f\0g\0h\0i\0j\x30\x42\0k\0l\0m\0n\0o\0p\0q\0r\x01\x00\0s")
                                        << bytes("abcdefghijあklmnopqr\u0100s");
    QTest::newRow("utf32le-bom") << QByteArray("UTF-32") << bytes("\xFF\xFE\0\0" "a\0\0\0\x00\xF6\x01\0") << bytes("a😀");
    QTest::newRow("utf32be-bom") << QByteArray("UTF-32") << bytes("\0\0\xFE\xFF\0\0\x30\x42") << bytes("あ");
    QTest::newRow("utf32-surrogate-and-out-of-range") << QByteArray("UTF-32") << bytes("\xFF\xFE\0\0\x00\xD8\0\0\0\0\x11\0" "a\0\0\0")
                                                      << bytes("\uFFFD\uFFFDa");
    // Named with their byte order, a mark at the start is text.
    QTest::newRow("utf16le") << QByteArray("UTF-16LE") << bytes("a\0\x42\x30\x3D\xD8\x00\xDE\x3D\xD8") << bytes("aあ😀\uFFFD");
    QTest::newRow("utf16le-mark-is-text") << QByteArray("UTF-16LE") << bytes("\xFF\xFE" "a\0") << bytes("\uFEFFa");
    QTest::newRow("utf16be") << QByteArray("UTF-16BE") << bytes("\0a\x30\x42\xD8\x3D\xDE\x00\xDE\x00") << bytes("aあ😀\uFFFD");
    QTest::newRow("utf16be-not-by-its-mark") << QByteArray("UTF-16BE") << bytes("\xFF\xFE" "a\0") << bytes("\uFFFE\u6100");
    QTest::newRow("utf32le") << QByteArray("UTF-32LE") << bytes("\xFF\xFE\0\0" "a\0\0\0\x00\xF6\x01\0") << bytes("\uFEFFa😀");
    QTest::newRow("utf32be") << QByteArray("UTF-32BE") << bytes("\0\0\x30\x42\0\x01\xF6\x00\0\x11\0\0") << bytes("あ😀\uFFFD");
    // clang-format on
}

void tst_Decoder::decodes_unicode_exactly()
{
    decodes_every_detector_name();
}

// Every C0 control and DEL but the shifts and the escape, which the ISO-2022
// encodings use, in every encoding that has them as single bytes. VISCII is
// not among them: it puts six capital letters in C0.
void tst_Decoder::keeps_controls_as_themselves_data()
{
    QTest::addColumn<QByteArray>("name");
    for (const Encoding &encoding : encodings()) {
        const std::string &name = encoding.name;
        if (encoding.family != "utf-16" && encoding.family != "utf-32" && name != "VISCII")
            QTest::newRow(name.c_str()) << QByteArray::fromStdString(name);
    }
}

void tst_Decoder::keeps_controls_as_themselves()
{
    QFETCH(QByteArray, name);
    QByteArray controls;
    for (char c = 0; c < 0x20; ++c) {
        if (c != 0x0E && c != 0x0F && c != 0x1B)
            controls += c;
    }
    controls += '\x7F';
    QCOMPARE(decoded(name, controls), controls);
}

// Names outside the table go through glibc's iconv: after an unassigned pair,
// the pairs that follow keep their bytes.
void tst_Decoder::decodes_other_names_through_iconv_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");   // UTF-8

    QTest::newRow("euc-cn") << QByteArray("EUC-CN") << bytes("\xd6\xd0\xce\xc4") << bytes("中文");
    QTest::newRow("euc-cn-unassigned-pair") << QByteArray("EUC-CN") << bytes("\xa2\xa1\xb0\xa1\xb0\xa1") << bytes("\uFFFD啊啊");
    QTest::newRow("euc-cn-invalid-bytes") << QByteArray("EUC-CN") << bytes("a\xa2\xa1"
                                                                           "b\xff\xb0\xa1\xb0")
                                          << bytes("a\uFFFD"
                                                   "b\uFFFD啊\uFFFD");
}

void tst_Decoder::decodes_other_names_through_iconv()
{
    decodes_every_detector_name();
}

void tst_Decoder::refuses_unknown_names()
{
    QVERIFY_EXCEPTION_THROWN(make_decoder("X-NO-SUCH-ENCODING"), DecoderRefused);
}

// Inputs longer than the pieces in which each family of decoders reads and
// writes decode the same as short ones, with the characters that straddle the
// pieces' seams intact: the unit's decoded length divides no piece size.
void tst_Decoder::decodes_across_internal_pieces_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("unit");       // repeated past the largest piece
    QTest::addColumn<QByteArray>("expected");   // UTF-8 of one unit

    QTest::newRow("byte-table") << QByteArray("SHIFT_JIS") << bytes("\x93\xfa\x96\x7b\x8c\xea a") << bytes("日本語 a");
    QTest::newRow("euc-jp") << QByteArray("EUC-JP") << bytes("\xc6\xfc\xcb\xdc\xb8\xec a") << bytes("日本語 a");
    QTest::newRow("utf-8-with-invalid-byte") << QByteArray("UTF-8") << bytes("日本語\xff a") << bytes("日本語\uFFFD a");
    QTest::newRow("icu-stream") << QByteArray("GB18030") << bytes("\xd6\xd0\x94\x39\xfc\x36 a") << bytes("中😀 a");
    QTest::newRow("iconv-stream") << QByteArray("EUC-CN") << bytes("\xd6\xd0\xce\xc4 a") << bytes("中文 a");
    QTest::newRow("euc-tw") << QByteArray("EUC-TW") << bytes("\xc4\xe3\xc5\xc6\x8e\xa2\xa1\xa1 a") << bytes("中文乂 a");
    QTest::newRow("iso-2022-cn") << QByteArray("ISO-2022-CN") << bytes("\x1b$)A\x0eVPND\x0f\x1b$*H\x1bN!! a\n")
                                 << bytes("中文乂 a\n");
    QTest::newRow("iso-2022-kr") << QByteArray("ISO-2022-KR") << bytes("\x0eGQ19\x0f a") << bytes("한국 a");
    QTest::newRow("hz") << QByteArray("HZ-GB-2312") << bytes("~{VPND~} a~~") << bytes("中文 a~");
}

void tst_Decoder::decodes_across_internal_pieces()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, unit);
    QFETCH(QByteArray, expected);
    const int units = int(std::max(output_piece, utf8_check_piece) / std::size_t(unit.size())) + 2;
    QCOMPARE(decoded(name, QByteArray("x") + unit.repeated(units)), QByteArray("x") + expected.repeated(units));
}

// ICU is given the input in pieces: a sequence cut by the seam between two of
// them decodes whole, at each place the seam can cut it.
void tst_Decoder::decodes_across_icu_input_pieces_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("filler");     // repeated up to the seam
    QTest::addColumn<QByteArray>("sequence");   // placed to start this many bytes before it:
    QTest::addColumn<int>("before_seam");
    QTest::addColumn<QByteArray>("expected");   // UTF-8 of the sequence

    for (int before : {1, 2, 3}) {
        QTest::addRow("gb18030-four-bytes-%d-before", before)
            << QByteArray("GB18030") << QByteArray("a") << bytes("\x94\x39\xfc\x36") << before << bytes("😀");
    }
    QTest::newRow("utf-16-surrogate-pair-2-before")
        << QByteArray("UTF-16") << bytes("\0a") << bytes("\xd8\x3d\xde\x00") << 2 << bytes("😀");
}

void tst_Decoder::decodes_across_icu_input_pieces()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, filler);
    QFETCH(QByteArray, sequence);
    QFETCH(int, before_seam);
    QFETCH(QByteArray, expected);
    const int fillers = int((icu_input_piece - std::size_t(before_seam)) / std::size_t(filler.size()));
    const QByteArray filler_utf8 = decoded(name, filler);
    const QByteArray got = decoded(name, filler.repeated(fillers) + sequence + filler);
    QCOMPARE(got.size(), filler_utf8.size() * (fillers + 1) + expected.size());
    QCOMPARE(got.mid(filler_utf8.size() * fillers), expected + filler_utf8);
}

// The fast paths take 8, 16 or 32 bytes at a time, and the decoders work in
// pieces of output_piece and utf8_check_piece: a sequence must decode the same
// wherever it falls among those, after plain ASCII or after other text.
void tst_Decoder::decodes_the_same_at_every_offset_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("input");      // placed after a prefix of each length
    QTest::addColumn<QByteArray>("expected");   // UTF-8
    QTest::addColumn<QByteArray>("text");       // before the ASCII of the prefix, in the name's encoding
    QTest::addColumn<QByteArray>("text_utf8");

    const QByteArray jp_utf8 = bytes("日本語");
    QTest::newRow("utf8-3-byte") << QByteArray("UTF-8") << bytes("\xE3\x81\x82") << bytes("あ") << jp_utf8 << jp_utf8;
    QTest::newRow("utf8-4-byte") << QByteArray("UTF-8") << bytes("\xF0\x9F\x98\x80") << bytes("😀") << jp_utf8 << jp_utf8;
    QTest::newRow("utf8-truncated") << QByteArray("UTF-8") << bytes("\xE3\x81z") << bytes("\uFFFDz") << jp_utf8 << jp_utf8;
    QTest::newRow("utf8-lone-continuation") << QByteArray("UTF-8") << bytes("\x80\x80") << bytes("\uFFFD\uFFFD") << jp_utf8 << jp_utf8;
    QTest::newRow("utf8-surrogate") << QByteArray("UTF-8") << bytes("\xED\xA0\x80") << bytes("\uFFFD\uFFFD\uFFFD") << jp_utf8 << jp_utf8;
    QTest::newRow("utf8-past-10ffff") << QByteArray("UTF-8") << bytes("\xF4\x90\x80\x80") << bytes("\uFFFD\uFFFD\uFFFD\uFFFD") << jp_utf8 << jp_utf8;
    QTest::newRow("utf8-overlong") << QByteArray("UTF-8") << bytes("\xC0\xAF\xE0\x80\xAF") << bytes("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD") << jp_utf8 << jp_utf8;
    QTest::newRow("utf8-4-byte-truncated") << QByteArray("UTF-8") << bytes("\xF0\x9F\x98") << bytes("\uFFFD") << jp_utf8 << jp_utf8;
    const QByteArray jp_sjis = bytes("\x93\xfa\x96\x7b\x8c\xea");
    QTest::newRow("shift_jis") << QByteArray("SHIFT_JIS") << bytes("\x82\xa0\xb1") << bytes("あｱ") << jp_sjis << jp_utf8;
    QTest::newRow("shift_jis-stray-lead") << QByteArray("SHIFT_JIS") << bytes("\x82") << bytes("\uFFFD") << jp_sjis << jp_utf8;
    const QByteArray jp_euc = bytes("\xc6\xfc\xcb\xdc\xb8\xec");
    QTest::newRow("euc-jp") << QByteArray("EUC-JP") << bytes("\xa4\xa2\x8e\xb1\x8f\xb0\xa1") << bytes("あｱ丂") << jp_euc << jp_utf8;
    QTest::newRow("euc-jp-stray-lead") << QByteArray("EUC-JP") << bytes("\xa4") << bytes("\uFFFD") << jp_euc << jp_utf8;
    const QByteArray jp_jis = bytes("\x1b\x24\x42\x46\x7c\x4b\x5c\x38\x6c\x1b\x28\x42");
    QTest::newRow("iso-2022-jp") << QByteArray("ISO-2022-JP") << bytes("\x1b\x24\x42\x24\x22\x1b\x28\x4a\x5c\x1b\x28\x42\x5c")
                                 << bytes("あ¥\\") << jp_jis << jp_utf8;
    QTest::newRow("iso-2022-jp-shift-out") << QByteArray("ISO-2022-JP") << bytes("\x0e\x31\x0f\x31") << bytes("ｱ1") << jp_jis << jp_utf8;
    const QByteArray zh_utf8 = bytes("中文");
    QTest::newRow("iso-2022-cn") << QByteArray("ISO-2022-CN") << bytes("\x1b$)A\x0e"
                                                                       "0!\x1b$)GD!\x0f\x1bN!!\x1b$+I\x1bO!!")
                                 << bytes("啊一乂丨") << bytes("\x1b$)A\x0eVPND\x0f") << zh_utf8;
    QTest::newRow("iso-2022-kr") << QByteArray("ISO-2022-KR") << bytes("\x0e"
                                                                       "0!\n0!\x0f")
                                 << bytes("가\n0!")
                                 << bytes("\x1b$)C\x0eGQ19\x0f") << bytes("한국");
    QTest::newRow("hz") << QByteArray("HZ-GB-2312") << bytes("~{0!~}~~~\n~{*!~}") << bytes("啊~\uFFFD")
                        << bytes("~{VPND~}") << zh_utf8;
    QTest::newRow("euc-tw") << QByteArray("EUC-TW") << bytes("\xc4\xe3\x8e\xa2\xa1\xa1\x8e\xa8\xa1\xa1")
                            << bytes("中乂\uFFFD") << bytes("\xc4\xe3\xc5\xc6") << zh_utf8;
    QTest::newRow("windows-1252") << QByteArray("WINDOWS-1252") << bytes("\x93\xe9\x94") << bytes("“é”") << bytes("\xe9") << bytes("é");
}

void tst_Decoder::decodes_the_same_at_every_offset()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, text_utf8);

    const QByteArray suffix = " tail of plain text after the sequence";
    std::vector<int> lengths;
    for (int n = 0; n <= 100; ++n)
        lengths.push_back(n);
    for (const int piece : {int(output_piece), int(utf8_check_piece)}) {
        for (int n = piece - 6; n <= piece + 2; ++n)
            lengths.push_back(n);
    }
    for (const bool after_text : {false, true}) {
        for (const int n : lengths) {
            const QByteArray before = after_text ? text : QByteArray();
            const QByteArray before_utf8 = after_text ? text_utf8 : QByteArray();
            const QByteArray ascii(n, 'a');
            const QByteArray got = decoded(name, before + ascii + input + suffix);
            if (got != before_utf8 + ascii + expected + suffix)
                QFAIL(qPrintable(QString("differs after %1 ASCII bytes%2").arg(n).arg(after_text ? " and text" : "")));
        }
    }
}

QTEST_APPLESS_MAIN(tst_Decoder)
#include "tst_decoder.moc"
