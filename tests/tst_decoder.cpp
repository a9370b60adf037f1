/*
 * Checks that a decoder picked by encoding name turns the given bytes into exactly the expected
 * UTF-8, and that an unknown name throws DecoderRefused. Every row of decodes_exactly_data goes
 * through decoded(), which builds the decoder with make_decoder and gathers its whole output in a
 * StringSink for one comparison.
 */
#include "decoder.h"
#include "fileio.h"

#include <QTest>

namespace {

class StringSink : public ByteSink
{
public:
    // Appends each written span in call order; the explicit size keeps NUL bytes that a C-string
    // append would stop at.
    void write(const char *data, std::size_t size) override { text.append(data, size); }
    std::string text;
};

QByteArray decoded(const QByteArray &name, const QByteArray &input)
{
    StringSink sink;
    // The length is passed explicitly so the NUL byte of the binary row stays inside the view.
    make_decoder(name.toStdString())->decode(std::string_view(input.constData(), size_t(input.size())), sink);
    return QByteArray::fromStdString(sink.text);
}

} // namespace

class tst_Decoder : public QObject
{
    Q_OBJECT

private slots:
    void decodes_exactly_data();
    void decodes_exactly();
    void refuses_unknown_names();
};

void tst_Decoder::decodes_exactly_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("utf8") << QByteArray("UTF-8") << QByteArray("a\xC3\xA9\xE3\x81\x82") << QByteArray("aéあ");
    QTest::newRow("utf8-bom") << QByteArray("UTF-8") << QByteArray("\xEF\xBB\xBF" "a") << QByteArray("a");
    QTest::newRow("shift_jis") << QByteArray("SHIFT_JIS") << QByteArray("\x93\xfa\x96\x7b") << QByteArray("日本");
    QTest::newRow("euc-jp") << QByteArray("EUC-JP") << QByteArray("\xc6\xfc\xcb\xdc") << QByteArray("日本");
    QTest::newRow("iso-2022-jp") << QByteArray("ISO-2022-JP") << QByteArray("\x1b$BF|K\\\x1b(B") << QByteArray("日本");
    QTest::newRow("utf16be-bom") << QByteArray("UTF-16") << QByteArray("\xFE\xFF\x30\x42", 4) << QByteArray("あ");
    // Ten bytes in, fourteen out: the first and last bytes each become the three bytes of U+FFFD,
    // while the NUL and control bytes pass unchanged.
    QTest::newRow("binary") << QByteArray("UTF-8") << QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10)
                            << QByteArray("\xEF\xBF\xBDPNG\r\n\x1a\n\0\xEF\xBF\xBD", 14);
}

void tst_Decoder::decodes_exactly()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(decoded(name, input), expected);
}

void tst_Decoder::refuses_unknown_names()
{
    QVERIFY_EXCEPTION_THROWN(make_decoder("X-NO-SUCH-ENCODING"), DecoderRefused);
}

QTEST_APPLESS_MAIN(tst_Decoder)
#include "tst_decoder.moc"
