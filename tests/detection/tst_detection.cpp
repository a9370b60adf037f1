#include "detection/detect.h"
#include "decoding/bytesink.h"
#include "decoding/encodings.h"
#include "detection/japanesetext.h"
#include "detection/label.h"
#include "detection/textcost.h"
#include "detection/unicodetext.h"

#include <QTest>

// Which encoding a file is taken to be in: the detector's name where it can be
// right, and a second look for Japanese text where it cannot.

namespace {

// A literal with all its bytes.
template <std::size_t N>
QByteArray bytes(const char (&literal)[N])
{
    return QByteArray(literal, int(N - 1));
}

std::string_view view(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

class tst_Detection : public QObject
{
    Q_OBJECT

private slots:
    void labels_and_decodes_as_the_text_data();
    void labels_and_decodes_as_the_text();
    void mends_what_the_detector_misnames_data();
    void mends_what_the_detector_misnames();
    void weighs_readings_as_text_of_their_writing_data();
    void weighs_readings_as_text_of_their_writing();
    void weighs_the_start_and_checks_the_rest_data();
    void weighs_the_start_and_checks_the_rest();
    void tells_japanese_text_data();
    void tells_japanese_text();
    void labels_unicode_before_the_detector_data();
    void labels_unicode_before_the_detector();
    void tells_unicode_text_data();
    void tells_unicode_text();

private:
    Detector detector;
};

// Short files and files with the characters of code page 932 (髙, 﨑, ①, ㈱,
// ⅰ, №, ℡), which the detector names a Latin code page for, or nothing, or
// UTF-8 that they are not; and files that must keep the detector's name.
void tst_Detection::labels_and_decodes_as_the_text_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");

    // clang-format off
    QTest::newRow("yamazaki-memo-sjis") << bytes(
        "\x8e\x52\xed\x95\x82\xb3\x82\xf1\x0a\x96\xbe\x93\xfa\x82\xcc\x89\xef\x8b\x63\x82\xcd\x8f\x5c\x8e"
        "\x9e\x82\xa9\x82\xe7\x82\xc5\x82\xb7\x81\x42\x0a\x8e\x91\x97\xbf\x82\xcd\x8e\x4f\x95\x94\x97\x70"
        "\x88\xd3\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42\x0a\x8f\xea\x8f\x8a\x82\xcd\x91"
        "\xe6\x93\xf1\x89\xef\x8b\x63\x8e\xba\x82\xc5\x82\xb7\x81\x42\x0a\x82\xe6\x82\xeb\x82\xb5\x82\xad"
        "\x82\xa8\x8a\xe8\x82\xa2\x82\xb5\x82\xdc\x82\xb7\x81\x42\x0a")
                         << "SHIFT_JIS" << QString("山﨑さん\n明日の会議は十時からです。\n資料は三部用意してください。\n場所は第二会議室です。\nよろしくお願いします。\n");
    QTest::newRow("yamazaki-memo-sjis-ibm-crlf") << bytes(
        "\x8e\x52\xfa\xb1\x82\xb3\x82\xf1\x0d\x0a\x96\xbe\x93\xfa\x82\xcc\x89\xef\x8b\x63\x82\xcd\x8f\x5c"
        "\x8e\x9e\x82\xa9\x82\xe7\x82\xc5\x82\xb7\x81\x42\x0d\x0a\x8e\x91\x97\xbf\x82\xcd\x8e\x4f\x95\x94"
        "\x97\x70\x88\xd3\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42\x0d\x0a\x8f\xea\x8f\x8a"
        "\x82\xcd\x91\xe6\x93\xf1\x89\xef\x8b\x63\x8e\xba\x82\xc5\x82\xb7\x81\x42\x0d\x0a\x82\xe6\x82\xeb"
        "\x82\xb5\x82\xad\x82\xa8\x8a\xe8\x82\xa2\x82\xb5\x82\xdc\x82\xb7\x81\x42\x0d\x0a")
                         << "SHIFT_JIS" << QString("山﨑さん\r\n明日の会議は十時からです。\r\n資料は三部用意してください。\r\n場所は第二会議室です。\r\nよろしくお願いします。\r\n");
    QTest::newRow("takahashi-sjis") << bytes(
        "\xee\xe0\x8b\xb4\x82\xb3\x82\xf1\x82\xd6\x82\xcc\x98\x41\x97\x8d")
                         << "SHIFT_JIS" << QString("髙橋さんへの連絡");
    QTest::newRow("takahashi-sjis-ibm") << bytes(
        "\xfb\xfc\x8b\xb4\x82\xb3\x82\xf1\x82\xd6\x82\xcc\x98\x41\x97\x8d")
                         << "SHIFT_JIS" << QString("髙橋さんへの連絡");
    QTest::newRow("roman-numerals-sjis") << bytes(
        "\xee\xef\x20\x8a\x54\x97\x76\x20\x2f\x20\xee\xf0\x20\x8f\xda\x8d\xd7")
                         << "SHIFT_JIS" << QString("ⅰ 概要 / ⅱ 詳細");
    QTest::newRow("roman-numerals-eucjp-ms") << bytes(
        "\x8f\xf3\xf3\x20\xb3\xb5\xcd\xd7\x20\x2f\x20\x8f\xf3\xf4\x20\xbe\xdc\xba\xd9")
                         << "EUC-JP" << QString("ⅰ 概要 / ⅱ 詳細");
    QTest::newRow("hai-sjis") << bytes(
        "\x82\xcd\x82\xa2")
                         << "SHIFT_JIS" << QString("はい");
    QTest::newRow("ryoukai-sjis") << bytes(
        "\x97\xb9\x89\xf0\x82\xc5\x82\xb7\x81\x42")
                         << "SHIFT_JIS" << QString("了解です。");
    QTest::newRow("ryoukai-sjis-crlf") << bytes(
        "\x97\xb9\x89\xf0\x82\xc5\x82\xb7\x81\x42\x0d\x0a")
                         << "SHIFT_JIS" << QString("了解です。\r\n");
    QTest::newRow("ryoukai-eucjp") << bytes(
        "\xce\xbb\xb2\xf2\xa4\xc7\xa4\xb9\xa1\xa3")
                         << "EUC-JP" << QString("了解です。");
    QTest::newRow("ryoukai-eucjp-lf") << bytes(
        "\xce\xbb\xb2\xf2\xa4\xc7\xa4\xb9\xa1\xa3\x0a")
                         << "EUC-JP" << QString("了解です。\n");
    QTest::newRow("hai-eucjp") << bytes(
        "\xa4\xcf\xa4\xa4")
                         << "EUC-JP" << QString("はい");
    QTest::newRow("names-sjis") << bytes(
        "\xee\xe0\x8b\xb4")
                         << "SHIFT_JIS" << QString("髙橋");
    QTest::newRow("names-eucjp-ms") << bytes(
        "\xbb\xb3\x8f\xf4\xbd")
                         << "EUC-JP" << QString("山﨑");
    QTest::newRow("contact-sjis-crlf") << bytes(
        "\x98\x41\x97\x8d\x90\xe6\x0d\x0a\x87\x8a\xee\xe0\x93\x87\x89\xae\x8f\xa4\x8e\x96\x81\x40\x91\x8d"
        "\x96\xb1\x89\xdb\x0d\x0a\x87\x84\x20\x30\x33\x2d\x31\x32\x33\x34\x2d\x35\x36\x37\x38\x0d\x0a")
                         << "SHIFT_JIS" << QString("連絡先\r\n㈱髙島屋商事　総務課\r\n℡ 03-1234-5678\r\n");
    QTest::newRow("order-eucjp-ms") << bytes(
        "\xad\xe2\x20\x31\x30\x32\x34\x0a\xc9\xca\xcc\xbe\xa1\xa7\xbb\xf6\xcc\xb3\xcd\xd1\xb0\xd8\xbb\xd2"
        "\x0a\xad\xa1\x20\xc6\xf3\xb5\xd3\x0a")
                         << "EUC-JP" << QString("№ 1024\n品名：事務用椅子\n① 二脚\n");
    QTest::newRow("iso-2022-jp-stands") << bytes(
        "\x1b\x24\x42\x4e\x3b\x32\x72\x24\x47\x24\x39\x21\x23\x1b\x28\x42")
                         << "ISO-2022-JP" << QString("了解です。");
    QTest::newRow("fr-cp1252") << bytes(
        "\x4c\x65\x20\x63\x61\x66\xe9\x20\x65\x73\x74\x20\x64\xe9\x6a\xe0\x20\x70\x72\xea\x74\x2c\x20\x73"
        "\x65\x72\x76\x65\x7a\x2d\x76\x6f\x75\x73\x2e")
                         << "ISO-8859-1" << QString("Le café est déjà prêt, servez-vous.");
    QTest::newRow("pt-cp1252") << bytes(
        "\x4e\xe3\x6f\x20\x68\xe1\x20\x69\x6e\x66\x6f\x72\x6d\x61\xe7\xe3\x6f\x20\x64\x69\x73\x70\x6f\x6e"
        "\xed\x76\x65\x6c\x20\x73\x6f\x62\x72\x65\x20\x61\x20\x6f\x70\xe7\xe3\x6f\x2e")
                         << "ISO-8859-1" << QString("Não há informação disponível sobre a opção.");
    QTest::newRow("es-cp1252") << bytes(
        "\x45\x6c\x20\x6e\x69\xf1\x6f\x20\x65\x73\x74\xe1\x20\x61\x71\x75\xed\x20\x63\x6f\x6e\x20\x73\x75"
        "\x20\x6d\x61\x6d\xe1\x2e")
                         << "ISO-8859-1" << QString("El niño está aquí con su mamá.");
    QTest::newRow("de-latin1") << bytes(
        "\x53\x63\x68\xf6\x6e\x65\x20\x47\x72\xfc\xdf\x65\x20\x61\x75\x73\x20\x4d\xfc\x6e\x63\x68\x65\x6e")
                         << "ISO-8859-1" << QString("Schöne Grüße aus München");
    QTest::newRow("ru-cp1251") << bytes(
        "\xd4\xe0\xe9\xeb\x20\xed\xe5\x20\xed\xe0\xe9\xe4\xe5\xed")
                         << "WINDOWS-1251" << QString("Файл не найден");
    QTest::newRow("ru-koi8r") << bytes(
        "\xf0\xd2\xc9\xd7\xc5\xd4\x2c\x20\xcb\xc1\xcb\x20\xc4\xc5\xcc\xc1\x3f")
                         << "KOI8-R" << QString("Привет, как дела?");
    QTest::newRow("pl-cp1250") << bytes(
        "\x42\xb3\xea\x64\x6e\x65\x20\x68\x61\x73\xb3\x6f\x2c\x20\x73\x70\x72\xf3\x62\x75\x6a\x20\x70\x6f"
        "\x6e\x6f\x77\x6e\x69\x65\x2e")
                         << "WINDOWS-1250" << QString("Błędne hasło, spróbuj ponownie.");
    QTest::newRow("cs-latin2") << bytes(
        "\x50\xf8\xed\x6c\x69\xb9\x20\xbe\x6c\x75\xbb\x6f\x75\xe8\x6b\xfd\x20\x6b\xf9\xf2\x20\xfa\x70\xec"
        "\x6c\x20\xef\xe1\x62\x65\x6c\x73\x6b\xe9\x20\xf3\x64\x79\x2e")
                         << "ISO-8859-2" << QString("Příliš žluťoučký kůň úpěl ďábelské ódy.");
    QTest::newRow("el-cp1253") << bytes(
        "\xd4\xef\x20\xe1\xf1\xf7\xe5\xdf\xef\x20\xe4\xe5\xed\x20\xe2\xf1\xdd\xe8\xe7\xea\xe5\x2e")
                         << "ISO-8859-7" << QString("Το αρχείο δεν βρέθηκε.");
    QTest::newRow("tr-cp1254") << bytes(
        "\x44\x65\xf0\x69\xfe\x69\x6b\x6c\x69\x6b\x6c\x65\x72\x20\x6b\x61\x79\x64\x65\x64\x69\x6c\x6d\x65"
        "\x64\x69\x3b\x20\xe7\xfd\x6b\x6d\x61\x64\x61\x6e\x20\xf6\x6e\x63\x65\x20\x64\x6f\x73\x79\x61\x79"
        "\xfd\x20\x6b\x61\x79\x64\x65\x74\x6d\x65\x6b\x20\x69\x73\x74\x65\x72\x20\x6d\x69\x73\x69\x6e\x69"
        "\x7a\x3f")
                         << "ISO-8859-9" << QString("Değişiklikler kaydedilmedi; çıkmadan önce dosyayı kaydetmek ister misiniz?");
    QTest::newRow("zh-gb18030") << bytes(
        "\xd5\xd2\xb2\xbb\xb5\xbd\xce\xc4\xbc\xfe\xa3\xac\xc7\xeb\xd6\xd8\xca\xd4\xa1\xa3")
                         << "GB18030" << QString("找不到文件，请重试。");
    QTest::newRow("zh-big5") << bytes(
        "\xa7\xe4\xa4\xa3\xa8\xec\xc0\xc9\xae\xd7\xa1\x41\xbd\xd0\xad\xab\xb8\xd5\xa1\x43")
                         << "BIG5" << QString("找不到檔案，請重試。");
    QTest::newRow("ko-uhc") << bytes(
        "\xc6\xc4\xc0\xcf\xc0\xbb\x20\xc3\xa3\xc0\xbb\x20\xbc\xf6\x20\xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9\x2e")
                         << "UHC" << QString("파일을 찾을 수 없습니다.");
    // clang-format on
}

void tst_Detection::labels_and_decodes_as_the_text()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, label);
    QFETCH(QString, text);

    QCOMPARE(QString::fromStdString(detect_encoding(detector, view(input))), label);
    StringSink sink;
    decoder_for_label(label.toStdString()).decoder->decode(view(input), sink);
    QCOMPARE(QString::fromStdString(sink.text), text);
}

// What the detector misnames (each row says what it names): Japanese without
// kana, half-width katakana, an EUC-JP address book it takes for Chinese, a
// C file whose only Japanese is one comment, Western European and Turkish
// text it takes for a rarer language; and short Thai, which it names right
// and a Japanese reading must not take.
void tst_Detection::mends_what_the_detector_misnames_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");

    // clang-format off
    QTest::newRow("juuyou-sjis-named-cp1250") << bytes(
        "\x8f\x64\x97\x76")
                         << "SHIFT_JIS" << QString("重要");
    QTest::newRow("shikyuu-eucjp-named-cp1252") << bytes(
        "\xbb\xea\xb5\xde")
                         << "EUC-JP" << QString("至急");
    QTest::newRow("place-eucjp-named-cp1253") << bytes(
        "\xb5\xdc\xba\xea\xb8\xa9\xb2\xbc\xb1\xca\xce\xc9\xc4\xae")
                         << "EUC-JP" << QString("宮崎県下永良町");
    QTest::newRow("hours-sjis-named-nothing") << bytes(
        "\x31\x31\x3a\x30\x30\x81\x60\x31\x33\x3a\x30\x30")
                         << "SHIFT_JIS" << QString("11:00～13:00");
    QTest::newRow("zoom-meeting-sjis-named-cp1252") << bytes(
        "\x5a\x6f\x6f\x6d\x20\x89\xef\x8b\x63\x20\x31\x35\x3a\x30\x30")
                         << "SHIFT_JIS" << QString("Zoom 会議 15:00");
    QTest::newRow("pdf-papers-eucjp-named-greek") << bytes(
        "\x50\x44\x46\x20\xbb\xf1\xce\xc1")
                         << "EUC-JP" << QString("PDF 資料");
    QTest::newRow("address-book-eucjp-named-gb18030") << bytes(
        "\xbb\xe1\xcc\xbe\x2c\xa4\xd5\xa4\xea\xa4\xac\xa4\xca\x2c\xa2\xa9\x2c\xbd\xbb\xbd\xea\x2c\xc5\xc5"
        "\xcf\xc3\x0d\x0a\xc0\xf5\xc9\xed\x20\xb0\xec\xc2\xbc\x2c\x8e\xb1\x8e\xbb\x8e\xc2\x8e\xb9\x20\x8e"
        "\xb2\x8e\xaf\x8e\xbf\x8e\xdd\x2c\xa2\xa9\x33\x37\x38\x2d\x30\x30\x36\x31\x2c\xb7\xb2\xc7\xcf\xb8"
        "\xa9\xbe\xc2\xc5\xc4\xbb\xd4\xb2\xac\xc3\xab\xc4\xae\x32\xc3\xfa\xcc\xdc\x31\x38\xc8\xd6\x38\xb9"
        "\xe6\x2c\x30\x38\x30\x2d\x34\x39\x31\x35\x2d\x38\x37\x31\x38\x0d\x0a\xbf\xc0\xbe\xeb\x20\xb8\xf7"
        "\xbb\xb0\xcf\xba\x2c\x8e\xb6\x8e\xd0\x8e\xbc\x8e\xdb\x20\x8e\xba\x8e\xb3\x8e\xbb\x8e\xde\x8e\xcc"
        "\x8e\xde\x8e\xdb\x8e\xb3\x2c\x38\x33\x30\x2d\x30\x30\x33\x36\x2c\xca\xa1\xb2\xac\xb8\xa9\xb5\xd7"
        "\xce\xb1\xca\xc6\xbb\xd4\xbc\xc4\xb8\xb6\xc4\xae\x32\xc3\xfa\xcc\xdc\x32\x33\xc8\xd6\x31\x39\xb9"
        "\xe6\x2c\x30\x39\x30\x2d\x37\x31\x36\x37\x2d\x38\x33\x39\x35\x0d\x0a")
                         << "EUC-JP" << QString("氏名,ふりがな,〒,住所,電話\r\n浅附 一村,ｱｻﾂｹ ｲｯｿﾝ,〒378-0061,群馬県沼田市岡谷町2丁目18番8号,080-4915-8718\r\n神城 光三郎,ｶﾐｼﾛ ｺｳｻﾞﾌﾞﾛｳ,830-0036,福岡県久留米市篠原町2丁目23番19号,090-7167-8395\r\n");
    QTest::newRow("address-book-eucjp-named-nothing") << bytes(
        "\x22\xc6\xef\xcc\xda\x20\xb2\xc2\xc9\xd7\x22\x2c\x22\x8e\xb8\x8e\xbd\x8e\xc9\x8e\xb7\x20\x8e\xd6"
        "\x8e\xbc\x8e\xb5\x22\x2c\x22\xa2\xa9\x31\x38\x38\x2d\x32\x33\x34\x36\x22\x0a\x22\xbc\xc7\xcc\xda"
        "\x20\xcd\xdb\xba\xda\x22\x2c\x22\x8e\xbc\x8e\xca\x8e\xde\x8e\xb7\x20\x8e\xca\x8e\xd9\x8e\xc5\x22"
        "\x2c\x22\xa2\xa9\x38\x38\x30\x2d\x32\x33\x32\x33\x22\x0a")
                         << "EUC-JP" << QString("\"楠木 佳夫\",\"ｸｽﾉｷ ﾖｼｵ\",\"〒188-2346\"\n\"芝木 陽菜\",\"ｼﾊﾞｷ ﾊﾙﾅ\",\"〒880-2323\"\n");
    QTest::newRow("half-width-records-sjis-named-greek") << bytes(
        "\x30\x30\x30\x31\xd4\xcf\xc0\xde\x20\xc0\xdb\xb3\x20\x20\x20\x20\x20\x20\x30\x33\x31\x32\x33\x34"
        "\x35\x36\x37\x38\x0d\x0a\x30\x30\x30\x32\xbd\xbd\xde\xb7\x20\xca\xc5\xba\x20\x20\x20\x20\x20\x20"
        "\x30\x34\x35\x36\x37\x38\x39\x30\x31\x32\x0d\x0a")
                         << "SHIFT_JIS" << QString("0001ﾔﾏﾀﾞ ﾀﾛｳ      0312345678\r\n0002ｽｽﾞｷ ﾊﾅｺ      0456789012\r\n");
    QTest::newRow("half-width-records-eucjp-named-cp1252") << bytes(
        "\x30\x30\x30\x31\x8e\xd4\x8e\xcf\x8e\xc0\x8e\xde\x20\x8e\xc0\x8e\xdb\x8e\xb3\x20\x20\x20\x20\x20"
        "\x20\x30\x33\x31\x32\x33\x34\x35\x36\x37\x38\x0d\x0a\x30\x30\x30\x32\x8e\xbd\x8e\xbd\x8e\xde\x8e"
        "\xb7\x20\x8e\xca\x8e\xc5\x8e\xba\x20\x20\x20\x20\x20\x20\x30\x34\x35\x36\x37\x38\x39\x30\x31\x32"
        "\x0d\x0a")
                         << "EUC-JP" << QString("0001ﾔﾏﾀﾞ ﾀﾛｳ      0312345678\r\n0002ｽｽﾞｷ ﾊﾅｺ      0456789012\r\n");
    QTest::newRow("half-width-name-sjis-named-cp1252") << bytes(
        "\xb8\xbd\xc9\xb7\x20\xd6\xbc\xb5")
                         << "SHIFT_JIS" << QString("ｸｽﾉｷ ﾖｼｵ");
    // No vowel among them, as many names have none: not Cyrillic capitals,
    // which fall in ﾀ to ﾟ alone.
    QTest::newRow("halfwidth-name-without-vowels-sjis-named-utf8") << bytes(
        "\xcf\xb8\xcd\xde\xbd\x20\xca\xbc\xde\xd2")
                         << "SHIFT_JIS" << QString("ﾏｸﾍﾞｽ ﾊｼﾞﾒ");
    QTest::newRow("thai-tis-620-stays") << bytes(
        "\xb5\xd8\xc5\xd2\xa4\xc1")
                         << "TIS-620" << QString("ตุลาคม");
    QTest::newRow("spanish-named-baltic") << bytes(
        "\x64\x69\x20\x53\x61\x6e\x74\x61\x20\x4d\x61\x72\xed\x61\x20\x51\x75\x69\x65\x67\x6f\x6c\x61\x6e"
        "\x69")
                         << "WINDOWS-1252" << QString("di Santa María Quiegolani");
    QTest::newRow("german-named-viscii") << bytes(
        "\x41\x6b\x74\x75\x61\x6c\x69\x73\x69\x65\x72\x65\x20\x64\x69\x65\x20\xc4\x6e\x64\x65\x72\x75\x6e"
        "\x67\x65\x6e")
                         << "WINDOWS-1252" << QString("Aktualisiere die Änderungen");
    // Í is likelier in Czech than ê in French, but 「Ít」 begins hardly a Czech word and 「êt」 many French ones.
    QTest::newRow("french-named-mac-central-european") << bytes(
        "\xea\x74\x72\x65\x20\x73\x69\x6c\x65\x6e\x63\x69\x65\x75\x78")
                         << "WINDOWS-1252" << QString("être silencieux");
    QTest::newRow("spanish-ordinal-named-nordic") << bytes("\x53\x6f\x62\x72\x65\x20\x6e\xba\x31\x30")
                         << "WINDOWS-1252" << QString("Sobre nº10");
    // Two accented words of one language, each of which alone is as well Lithuanian.
    QTest::newRow("czech-named-baltic") << bytes(
        "\x55\x70\x72\x61\x76\x6f\x76\x61\x6e\xe1\x20\x62\x75\xf2\x6b\x61")
                         << "WINDOWS-1250" << QString("Upravovaná buňka");
    QTest::newRow("turkish-named-romanian") << bytes(
        "\x50\x61\x72\x61\x67\x72\x61\x66\x20\x61\x72\x6b\x61\x70\x6c\x61\x6e\x20\x61\x79\x61\x72\xfd")
                         << "WINDOWS-1254" << QString("Paragraf arkaplan ayarı");
    QTest::newRow("turkish-named-romanian-2") << bytes(
        "\x50\x43\x46\x20\x79\x61\x7a\xfd\x20\x74\x69\x70\x69")
                         << "WINDOWS-1254" << QString("PCF yazı tipi");
    // clang-format on
    const QByteArray code = bytes("static int counter;\n\nint next_count(void)\n{\n    return ++counter;\n}\n\n");
    QTest::newRow("rare-kanji-sjis-named-nothing") << bytes("\x8b\x48\xe6\x51\x0d\x0a")
                                                   << "SHIFT_JIS" << QString("稀覯\r\n");
    QTest::newRow("thai-tis620-named-nothing") << bytes("\xab\xd1\xa7\xa1\xec\xb5\xd5\xca\xbb\xd5\xc3\xd5\xb5\xd8\xca")
                                               << "TIS-620" << QString("ซังก์ตีสปีรีตุส");
    QTest::newRow("halfwidth-name-sjis-named-cp1252") << bytes("\xbe\xd8\xb6\xdc\x0d\x0a")
                                                      << "SHIFT_JIS" << QString("ｾﾘｶﾜ\r\n");
    QTest::newRow("greeting-gb18030-named-latin-10") << bytes("\xc4\xe3\xba\xc3\x0a")
                                                     << "GB18030" << QString("你好\n");
    // ź is 9F in WINDOWS-1250, a C1 control in the ISO-8859-2 the detector names.
    QTest::newRow("polish-cp1250-named-latin-2")
        << bytes("Otwiera tekst \x9fr\xf3"
                 "d\xb3owy\r\n")
        << "WINDOWS-1250" << QString("Otwiera tekst źródłowy\r\n");
    QTest::newRow("euro-list-latin-9-named-latin-1")
        << bytes("Nome;Cidade;Valor\r\nJavier Paroz;T\xf3rshavn;788,20 \xa4\r\nAna Lima;Faro;12,50 \xa4\r\n")
        << "ISO-8859-15" << QString("Nome;Cidade;Valor\r\nJavier Paroz;Tórshavn;788,20 €\r\nAna Lima;Faro;12,50 €\r\n");
    const QByteArray layout = bytes("<p>Some text here for the page layout.</p>\n").repeated(40);
    QTest::newRow("big5-heading-in-a-page-named-cp1252")
        << "<html><body>" + layout + bytes("<h2>\xac\xdb\xc3\xf6\xa5\x44\xc3\x44</h2></body></html>\n") << "BIG5"
        << "<html><body>" + QString::fromLatin1(layout) + QString("<h2>相關主題</h2></body></html>\n");
    QTest::newRow("uhc-heading-in-a-page-named-cp1252")
        << "<html><body>" + layout + bytes("<h2>\xb0\xfc\xb7\xc3 \xc1\xd6\xc1\xa6</h2></body></html>\n") << "UHC"
        << "<html><body>" + QString::fromLatin1(layout) + QString("<h2>관련 주제</h2></body></html>\n");
    QTest::newRow("c-file-eucjp-comment-named-cp1252")
        << bytes("\x2f\x2a\x20\xbd\xe9\xb4\xfc\xb2\xbd\x20\x2a\x2f\x0a") + code.repeated(500) << "EUC-JP"
        << QString("/* 初期化 */\n") + QString::fromLatin1(code.repeated(500));
}

void tst_Detection::mends_what_the_detector_misnames()
{
    labels_and_decodes_as_the_text();
}

// What a reading costs as text of its writing, called directly: of two readings
// of the same bytes, the one that is text of its writing must cost less.
void tst_Detection::weighs_readings_as_text_of_their_writing_data()
{
    QTest::addColumn<QString>("cheaper");
    QTest::addColumn<int>("cheaper_writing");
    QTest::addColumn<QString>("dearer");
    QTest::addColumn<int>("dearer_writing");

    const int japanese = int(WritingSystem::Japanese), simplified = int(WritingSystem::SimplifiedChinese),
              traditional = int(WritingSystem::TraditionalChinese), korean = int(WritingSystem::Korean),
              letters = int(WritingSystem::Letters);
    // c4 e3 ba c3 in GB18030 and EUC-JP: the most common greeting against two kanji newspapers seldom pair.
    QTest::newRow("greeting-not-kanji") << QString("你好") << simplified << QString("低挫") << japanese;
    // EUC-JP kanji read as UHC give Hangul syllables at random.
    QTest::newRow("kanji-not-random-hangul") << QString("演算結果") << japanese << QString("깁뻣룸꽐") << korean;
    QTest::newRow("hangul-not-kanji") << QString("파일을 찾을 수 없습니다.") << korean
                                      << QString("督析聖 達聖 呪 蒸柔艦陥.") << japanese;
    // GB18030 read as UHC: hanja among Hangul syllables.
    QTest::newRow("hanzi-not-hanja") << QString("PDF 文档（gzip 压缩）") << simplified
                                     << QString("PDF 匡도（gzip 箕鍵）") << korean;
    QTest::newRow("big5-not-halfwidth") << QString("<h2>相關主題</h2>") << traditional << QString("<h2>ｬﾛﾃDﾃD</h2>")
                                        << japanese;
    QTest::newRow("halfwidth-name-not-kanji") << QString("ｾﾘｶﾜ") << japanese << QString("裳芹") << japanese;
    // No language's text holds a C1 control.
    QTest::newRow("no-c1-control") << QString("Otwiera tekst źródłowy") << letters
                                   << QString("Otwiera tekst \u009Fródłowy") << letters;
    // Italian è read as Cyrillic и in WINDOWS-1251.
    QTest::newRow("latin-text-not-a-cyrillic-word") << QString("Il socket di destinazione non è connesso") << letters
                                                    << QString("Il socket di destinazione non и connesso") << letters;
    QTest::newRow("thai-not-greek") << QString("ลีฟ, แม่น้ำ") << letters << QString("ΕΥΏ, αΑθΉιΣ") << letters;
    QTest::newRow("euro-not-currency-sign") << QString("788,20 €") << letters << QString("788,20 ¤") << letters;
}

void tst_Detection::weighs_readings_as_text_of_their_writing()
{
    QFETCH(QString, cheaper);
    QFETCH(int, cheaper_writing);
    QFETCH(QString, dearer);
    QFETCH(int, dearer_writing);

    const double cost = text_cost(cheaper.toStdString(), WritingSystem(cheaper_writing));
    QVERIFY2(cost < text_cost(dearer.toStdString(), WritingSystem(dearer_writing)), QByteArray::number(cost));
}

// Files longer than the part their readings are weighed over (64 KiB), with
// the detector's name given: without line feeds the part ends inside a
// character; a sequence no character is past it; ISO-2022-JP whose lines end
// in JIS X 0208, so that only a decoder that goes on in it from the start
// sees that a cell past the part is one the set leaves empty.
void tst_Detection::weighs_the_start_and_checks_the_rest_data()
{
    QTest::addColumn<QString>("detected");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("label");

    // 了解です。 in Shift_JIS, after one byte: the 64 KiB end on a lead byte.
    const QByteArray sjis = "x" + bytes("\x97\xb9\x89\xf0\x82\xc5\x82\xb7\x81\x42").repeated(7000);
    QTest::newRow("sjis-without-line-feeds-cut-inside-a-character") << "" << sjis << "SHIFT_JIS";
    QTest::newRow("sjis-without-line-feeds-invalid-past-the-part") << "" << sjis + bytes("\x85\x40") << "utf-8";
    // かた and a line feed, all in JIS X 0208, then a cell of its empty row 9. Read as
    // ASCII, the bytes are signs alone, which cost the same in every code page.
    const QByteArray jis = bytes("\x1b\x24\x42") + bytes("\x24\x2b\x24\x3f\x0a").repeated(14000)
                           + bytes("\x29\x21\x1b\x28\x42");
    QTest::newRow("iso-2022-jp-empty-cell-past-the-part") << "WINDOWS-1252" << jis << "WINDOWS-1252";
    QTest::newRow("iso-2022-jp-lines-past-the-part")
        << "WINDOWS-1252" << jis.left(jis.size() - 5) + bytes("\x1b\x28\x42") << "ISO-2022-JP";
}

void tst_Detection::weighs_the_start_and_checks_the_rest()
{
    QFETCH(QString, detected);
    QFETCH(QByteArray, input);
    QFETCH(QString, label);

    QCOMPARE(QString::fromStdString(encoding_label(detected.toStdString(), view(input))), label);
}

// The check alone, as file names are read with it: where two encodings read
// the bytes validly, the one whose reading is Japanese text; and text in
// other languages that some Japanese encoding reads validly as rare kanji.
void tst_Detection::tells_japanese_text_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("encoding");   // empty for none

    // 名前, which Shift_JIS reads as four half-width katakana.
    QTest::newRow("euc-jp-kanji-also-half-width-shift_jis") << bytes("\xcc\xbe\xc1\xb0") << "EUC-JP";
    // 了解です。, which Shift_JIS reads as half-width katakana and a private-use character.
    QTest::newRow("euc-jp-kana-also-half-width-shift_jis")
        << bytes("\xce\xbb\xb2\xf2\xa4\xc7\xa4\xb9\xa1\xa3") << "EUC-JP";
    // CHECK式, which EUC-JP reads as CHECKｮ.
    QTest::newRow("shift_jis-kanji-also-half-width-euc-jp") << bytes("CHECK\x8e\xae") << "SHIFT_JIS";
    QTest::newRow("iso-2022-jp") << bytes("\x1b\x24\x42\x24\x4f\x24\x24\x1b\x28\x42") << "ISO-2022-JP";
    QTest::newRow("ascii") << bytes("plain text\n") << "";
    // Opções de configuração: valid Shift_JIS, all kanji of level 2.
    QTest::newRow("portuguese-cp1252-as-shift_jis-level-2")
        << bytes("\x4f\x70\xe7\xf5\x65\x73\x20\x64\x65\x20\x63\x6f\x6e\x66\x69\x67\x75\x72\x61\xe7\xe3\x6f")
        << "";
    // Błędne hasło, spróbuj ponownie.
    QTest::newRow("polish-cp1250")
        << bytes("\x42\xb3\xea\x64\x6e\x65\x20\x68\x61\x73\xb3\x6f\x2c\x20\x73\x70\x72\xf3\x62\x75\x6a"
                 "\x20\x70\x6f\x6e\x6f\x77\x6e\x69\x65\x2e")
        << "";
    // Привет, как дела?
    QTest::newRow("russian-koi8-r")
        << bytes("\xf0\xd2\xc9\xd7\xc5\xd4\x2c\x20\xcb\xc1\xcb\x20\xc4\xc5\xcc\xc1\x3f") << "";
}

void tst_Detection::tells_japanese_text()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, encoding);

    const char *found = japanese_encoding(view(input));
    QCOMPARE(QString::fromLatin1(found ? found : ""), encoding);
}

// Short UTF-8 messages that the detector names a single-byte code page for,
// and UTF-16 and UTF-32 without a byte-order mark, which it names a code page
// or ASCII for: the bytes decide before it runs.
void tst_Detection::labels_unicode_before_the_detector_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");

    QTest::newRow("generic-port-utf8") << bytes("\x47\x65\x6e\x65\x72\x69\x63\x20\xe3\x83\x9d\xe3\x83\xbc\xe3\x83\x88")
                                       << "UTF-8" << QString("Generic ポート");
    QTest::newRow("caps-lock-utf8") << bytes("\x43\x61\x70\x73\x20\x4c\x6f\x63\x6b\x20\xe3\x81\x8c\x20\x4f\x4e\x20"
                                             "\xe3\x81\xa7\xe3\x81\x99")
                                    << "UTF-8" << QString("Caps Lock が ON です");
    QTest::newRow("debian-test-utf8") << bytes("\x44\x65\x62\x69\x61\x6e\x20\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88\xe7\x89\x88")
                                      << "UTF-8" << QString("Debian テスト版");
    QTest::newRow("weeks-format-utf8") << bytes("\x25\x6c\x6c\x64\xe9\x80\xb1") << "UTF-8" << QString("%lld週");
    QTest::newRow("kilobytes-no-break-space-utf8") << bytes("\x25\x2e\x31\x66\xc2\xa0\x6b\x42") << "UTF-8"
                                                   << QString("%.1f\u00a0kB");
    QTest::newRow("memo-utf16le") << bytes("\xe1\x30\xe2\x30\x3a\x00\x20\x00\x1a\x4f\x70\x8b\x6f\x30\x20\x00\x31\x00"
                                           "\x30\x00\x3a\x00\x30\x00\x30\x00\x20\x00\x4b\x30\x89\x30\x0d\x00\x0a\x00")
                                  << "UTF-16LE" << QString("メモ: 会議は 10:00 から\r\n");
    QTest::newRow("street-utf16be") << bytes("\x00\x53\x00\x74\x00\x72\x00\x61\x00\xdf\x00\x65\x00\x20\x00\x75\x00\x6e"
                                             "\x00\x64\x00\x20\x00\x43\x00\x61\x00\x66\x00\xe9\x00\x0a")
                                    << "UTF-16BE" << QString("Straße und Café\n");
    QTest::newRow("hello-world-utf32le") << bytes("\x48\x00\x00\x00\x65\x00\x00\x00\x6c\x00\x00\x00\x6c\x00\x00\x00"
                                                  "\x6f\x00\x00\x00\x2c\x00\x00\x00\x20\x00\x00\x00\x16\x4e\x00\x00"
                                                  "\x4c\x75\x00\x00\x0a\x00\x00\x00")
                                         << "UTF-32LE" << QString("Hello, 世界\n");
    QTest::newRow("zurich-utf32be") << bytes("\x00\x00\x00\x5a\x00\x00\x00\xfc\x00\x00\x00\x72\x00\x00\x00\x69"
                                             "\x00\x00\x00\x63\x00\x00\x00\x68\x00\x00\x00\x0a")
                                    << "UTF-32BE" << QString("Zürich\n");
}

void tst_Detection::labels_unicode_before_the_detector()
{
    labels_and_decodes_as_the_text();
}

// The rule alone, on the edges of what it takes: a mark, pure ASCII, and files
// with zero bytes that are no mark-less UTF-16 or UTF-32 (images, archives,
// 8-bit text with a NUL in it) but would read validly in one byte order.
void tst_Detection::tells_unicode_text_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("label");   // empty for the detector to tell

    QTest::newRow("utf8") << bytes("caf\xc3\xa9") << "UTF-8";
    QTest::newRow("ascii") << bytes("plain text\n") << "";
    QTest::newRow("iso-2022-jp-escapes") << bytes("\x1b\x24\x42\x24\x4f\x24\x24\x1b\x28\x42") << "";
    QTest::newRow("invalid-utf8") << bytes("caf\xe9") << "";
    QTest::newRow("utf8-mark") << bytes("\xef\xbb\xbf"
                                        "caf\xc3\xa9")
                               << "";
    QTest::newRow("utf16le-mark") << bytes("\xff\xfe"
                                           "a\0b\0")
                                  << "";
    QTest::newRow("utf16be-mark") << bytes("\xfe\xff\0a\0b") << "";
    QTest::newRow("utf32be-mark") << bytes("\0\0\xfe\xff\0\0\0a") << "";
    QTest::newRow("utf8-with-nul") << bytes("caf\xc3\xa9\0") << "";
    QTest::newRow("ascii-with-a-nul") << bytes("MIME-TreeMagic\0\n[50:x-content/audio-dvd]\n>\"AUDIO_TS/AUDIO_TS.IFO\"=file\n\n")
                                      << "";
    QTest::newRow("ascii-utf16le") << bytes("H\0e\0l\0l\0o\0\r\0\n\0") << "UTF-16LE";
    QTest::newRow("ascii-utf32be") << bytes("\0\0\0H\0\0\0i\0\0\0\n") << "UTF-32BE";
    // あい, うえ, each with a line feed: all bytes ASCII, a sixth of them zero.
    QTest::newRow("hiragana-utf16le-ascii-bytes") << bytes("\x42\x30\x44\x30\x0a\x00\x46\x30\x48\x30\x0a\x00") << "UTF-16LE";
    // 重要, line feed in EUC-JP, and a zero byte after it, as a C string is written.
    QTest::newRow("euc-jp-with-a-nul-at-the-end") << bytes("\xbd\xc5\xcd\xd7\x0a\x00") << "";
    // 日本語のテキストです。, a zero byte, 会議室へ and X in Shift_JIS: valid UTF-16BE, its zero byte where a line break is.
    QTest::newRow("shift_jis-with-a-nul-inside")
        << bytes("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\x82\xc5\x82\xb7\x81\x42\x00\x0d"
                 "\x0a\x89\xef\x8b\x63\x8e\xba\x82\xd6\x0d\x0a\x58")
        << "";
    // 「　一日　開始 10:00」, 「　　完了」, 「-- ABC」: the spaces U+3000 and the kanji 一 put zero bytes in the low byte too.
    QTest::newRow("utf16le-ideographic-spaces")
        << bytes("\x00\x30\x00\x4e\xe5\x65\x00\x30\x8b\x95\xcb\x59\x20\x00\x31\x00\x30\x00\x3a\x00\x30"
                 "\x00\x30\x00\x0d\x00\x0a\x00\x00\x30\x00\x30\x8c\x5b\x86\x4e\x0d\x00\x0a\x00\x2d\x00"
                 "\x2d\x00\x20\x00\x41\x00\x42\x00\x43\x00\x0d\x00\x0a\x00")
        << "UTF-16LE";
    QTest::newRow("utf16-nul-character") << bytes("a\0\0\0b\0") << "";
    QTest::newRow("utf16-controls") << bytes("a\0\x01\0b\0") << "";
    QTest::newRow("utf16-lone-surrogate") << bytes("a\0\x3d\xd8"
                                                   "b\0")
                                          << "";
    QTest::newRow("utf16-odd-length") << bytes("a\0b\0c") << "";
    QTest::newRow("utf16-zeros-in-both-places") << bytes("a\0\0\x30"
                                                         "b\0\0\x4e")
                                                << "";
    QTest::newRow("png") << bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1f\xf3\xff\x61")
                         << "";
    QTest::newRow("gzip") << bytes("\x1f\x8b\x08\0\0\0\0\0\0\x03\xcb\x48\xcd\xc9\xc9\x07\0") << "";
    QTest::newRow("zip") << bytes("PK\x03\x04\x14\0\0\0\x08\0\x3a\x6b\x51\x58") << "";
    // 16-bit samples, little-endian, all below 0x20 in the high byte.
    QTest::newRow("pcm-samples") << bytes("\x10\x00\x22\x01\x35\x02\x41\x03\x40\x02\x21\x01\x05\x00\xf0\xff") << "";
}

void tst_Detection::tells_unicode_text()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, label);

    QCOMPARE(QString::fromStdString(unicode_label(view(input))), label);
}

QTEST_MAIN(tst_Detection)
#include "tst_detection.moc"
