/*
 * Checks the input codes made from mixed text: Chinese characters become pinyin letters, Latin
 * letters become capitals, and numbers and Greek letters in their many forms become plain ones.
 * The flags are bits that choose initials or whole syllables and what happens to other characters.
 */
#include "core/base/ImCode.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestImCode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void codes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("code");
        QTest::newRow("name with model") << u"苹果 A-1"_s << 2 << u"PGA1"_s;
        QTest::newRow("latin lower") << u"abc123"_s << 2 << u"ABC123"_s;
        QTest::newRow("ascii punctuation") << u"-_.,!@#( )"_s << 2 << QString();
        QTest::newRow("full-width punctuation") << u"，！（）"_s << 2 << QString();
        QTest::newRow("full-width letters and digits") << u"ＡＢｃ１２"_s << 2 << u"ABC12"_s;
        QTest::newRow("circled numbers") << u"①⑩"_s << 2 << u"110"_s;
        QTest::newRow("parenthesised") << u"⑴⒇"_s << 2 << u"120"_s;
        QTest::newRow("numbers with stop") << u"⒈⒛"_s << 2 << u"120"_s;
        // Each numeral gives its value in digits, joined without a gap: 1, 12, 1 and 10 make
        // 112110.
        QTest::newRow("roman") << u"ⅠⅫⅰⅹ"_s << 2 << u"112110"_s;
        QTest::newRow("chinese in parentheses") << u"㈠㈩"_s << 2 << u"110"_s;
        QTest::newRow("greek capitals") << u"ΑΒΘΦΩ"_s << 2 << u"ABTHPHO"_s;
        QTest::newRow("greek small") << u"αβγψ"_s << 2 << u"ABGPS"_s;
        // 3 is flag 2 plus flag 1, and flag 1 asks for the whole syllable.
        QTest::newRow("whole syllables") << u"中国"_s << 3 << u"ZHONGGUO"_s;
        QTest::newRow("initials") << u"中国人民"_s << 2 << u"ZGRM"_s;
        // With flag 2 a Chinese punctuation mark without a reading leaves a question mark; without
        // the flag, as in the next row, it is dropped.
        QTest::newRow("cjk punctuation has no reading") << u"苹。果"_s << 2 << u"P?G"_s;
        QTest::newRow("no reading without flag 2") << u"苹。果"_s << 0 << u"PG"_s;
        QTest::newRow("flag 4 keeps everything") << u"a-b"_s << 4 << u"A-B"_s;
        QTest::newRow("flag 4 full width") << u"Ａ－"_s << 4 << u"A-"_s;
        QTest::newRow("outside gbk") << u"A😀B"_s << 2 << u"AB"_s;
        QTest::newRow("empty") << QString() << 2 << QString();
    }
    void codes()
    {
        QFETCH(QString, text);
        QFETCH(int, flags);
        QFETCH(QString, code);
        QCOMPARE(MakeIMCode(text, flags, 255), code);
    }

    // The limit counts letters of the code, not characters of the text, and may cut inside a
    // syllable: ZHONGGUO at 4 is ZHON.
    void maximumLength()
    {
        QCOMPARE(MakeIMCode(u"中国人民"_s, 2, 3), u"ZGR"_s);
        QCOMPARE(MakeIMCode(u"中国"_s, 3, 4), u"ZHON"_s);
        QCOMPARE(MakeIMCode(u"abc"_s, 2, 0), QString());
        QCOMPARE(MakeIMCode(QString(300, u'a'), 2, 255).size(), 255);
    }

    // Four syllables of six letters each must come out whole, 24 letters in all.
    void syllablesAreAtMostSixLetters()
    {
        const QString whole = MakeIMCode(u"双庄窗床"_s, 3, 255);
        QCOMPARE(whole, u"SHUANGZHUANGCHUANGCHUANG"_s);
    }
};

QTEST_GUILESS_MAIN(TestImCode)
#include "tst_imcode.moc"
