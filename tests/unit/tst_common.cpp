/*
 * Checks shared helpers: amounts and quantities written in Chinese numerals, dates, small text
 * routines, the length-prefixed zlib stream and the version text of a program file. The table
 * tests come in pairs: a _data function fills rows with input and expected result, and Qt Test
 * runs the function of the same name once for each row. initTestCase sets the process formats
 * before the first of them. The stream tests go from a round trip through damaged input to the
 * limits on size and memory.
 */
#include "core/base/Common.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>
#include "MemoryCap.h"

using namespace Qt::StringLiterals;

class TestCommon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the other slots. processFormats further down reads the
    // formats without setting them itself, so it relies on this call.
    void initTestCase() { InitProcessFormats(); }

    // In this form the units are written even where the digit is zero: 105.50 gives 零拾 for the
    // tens and 零分 at the end. The values are kept as text and go through Money::parse, so no
    // binary fraction gets into the input.
    void smallToBig_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << u"0"_s << u"零元零角零分"_s;
        QTest::newRow("105.50") << u"105.50"_s << u"壹佰零拾伍元伍角零分"_s;
        QTest::newRow("-3") << u"-3"_s << u"负叁元零角零分"_s;
        QTest::newRow("1234.56") << u"1234.56"_s << u"壹仟贰佰叁拾肆元伍角陆分"_s;
        // Half a cent goes up to 壹分; rounding half to even would give 零分 here.
        QTest::newRow("rounds to cents") << u"0.005"_s << u"零元零角壹分"_s;
        // Counting the yuan digit as position 0, the tens of 亿 stand at position 9 and are written
        // with 十, while the tens of the lower groups use 拾. The row for the largest amount shows
        // both in one text.
        QTest::newRow("position 9 is 十") << u"1000000000"_s
                                           << u"壹十零亿零仟零佰零拾零万零仟零佰零拾零元零角零分"_s;
        QTest::newRow("largest") << u"999999999999.99"_s
                                 << u"玖仟玖佰玖十玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"_s;
        // Twelve digits before the point are the limit. 10^12 needs a thirteenth, and the result
        // is then an empty text, for negative amounts too.
        QTest::newRow("10^12 has no units") << u"1000000000000"_s << QString();
        QTest::newRow("-10^12") << u"-1000000000000"_s << QString();
    }
    void smallToBig()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(SmallToBig(Money::parse(value)), text);
    }

    // The banking form: no zero units, one 零 for a run of zeros, 整 for whole yuan.
    void amountInCapitals_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("yuan and jiao") << u"105.5"_s << u"壹佰零伍元伍角"_s;
        QTest::newRow("whole") << u"4400"_s << u"肆仟肆佰元整"_s;
        // The missing jiao leaves a 零 between 元 and the fen, so that 伍分 is not taken for the place
        // right after the yuan. An amount that ends in jiao or fen gets no 整.
        QTest::newRow("fen after a zero jiao") << u"10.05"_s << u"壹拾元零伍分"_s;
        QTest::newRow("zeros inside") << u"1010"_s << u"壹仟零壹拾元整"_s;
        QTest::newRow("ten thousands") << u"100000"_s << u"壹拾万元整"_s;
        // In groups of four digits this is 1, 0005 and 0000: the three leading zeros of the middle
        // group become one 零, and the empty last group adds nothing before 元整.
        QTest::newRow("across the groups") << u"100050000"_s << u"壹亿零伍万元整"_s;
        // The groups are 1, 0000 and 0001. The middle one is all zeros, so no 万 is written, and
        // the zeros running on into the last group still give a single 零.
        QTest::newRow("a group of zeros") << u"100000001.23"_s << u"壹亿零壹元贰角叁分"_s;
        QTest::newRow("jiao only") << u"0.5"_s << u"伍角"_s;
        QTest::newRow("nothing") << u"0"_s << u"零元整"_s;
        QTest::newRow("rounded to the fen") << u"1.005"_s << u"壹元零壹分"_s;
        QTest::newRow("negative") << u"-20"_s << u"负贰拾元整"_s;
        // The sign is decided after rounding: -0.004 becomes zero fen, so there is no 负.
        QTest::newRow("under half a fen") << u"-0.004"_s << u"零元整"_s;
    }
    void amountInCapitals()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(AmountInCapitals(Money::parse(value)), text);
    }

    // Quantities have no 元; decimals follow 点 digit by digit. Zero places inside the whole part
    // are still written, as in 300. A negative quantity or one of 10^12 gives an empty text.
    void smallToBigforQty_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("12.5") << u"12.5"_s << u"壹拾贰点伍"_s;
        QTest::newRow("300") << u"300"_s << u"叁佰零拾零"_s;
        QTest::newRow("0.25") << u"0.25"_s << u"零点贰伍"_s;
        QTest::newRow("zero") << u"0"_s << u"零"_s;
        QTest::newRow("12345") << u"12345"_s << u"壹万贰仟叁佰肆拾伍"_s;
        QTest::newRow("negative") << u"-2"_s << QString();
        QTest::newRow("10^12") << u"1000000000000"_s << QString();
    }
    void smallToBigforQty()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(SmallToBigforQty(Money::parse(value)), text);
    }

    // The double overload works from the number's decimal text. 0.1 + 0.2 is held as about
    // 0.30000000000000004, which 15 digits bring back to 0.3; with 17 digits the tail would be
    // spelled out as well.
    void smallToBigforQtyDouble()
    {
        QCOMPARE(SmallToBigforQty(12.5), u"壹拾贰点伍"_s);
        QCOMPARE(SmallToBigforQty(0.1 + 0.2), u"零点叁"_s);   // shortest text, 15 digits
        QCOMPARE(SmallToBigforQty(1e-5), QString());          // exponent form
        QCOMPARE(SmallToBigforQty(1e20), QString());
    }

    // Typed dates are either eight digits or three parts with the same separator twice. Parts may
    // lack leading zeros, outer blanks are dropped and full-width characters count as their plain
    // forms. What cannot be a calendar date gives a null QDate.
    void typedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("digits") << u"20261214"_s << QDate(2026, 12, 14);
        QTest::newRow("dashes") << u"2026-12-14"_s << QDate(2026, 12, 14);
        QTest::newRow("short parts") << u"2026/3/5"_s << QDate(2026, 3, 5);
        QTest::newRow("dots") << u" 2024.2.29 "_s << QDate(2024, 2, 29);
        QTest::newRow("full width") << u"２０２６－０３－０５"_s << QDate(2026, 3, 5);
        QTest::newRow("not a leap year") << u"20250229"_s << QDate();
        QTest::newRow("month 13") << u"2026-13-01"_s << QDate();
        QTest::newRow("mixed separators") << u"2026-3/5"_s << QDate();
        // Seven digits without separators do not say which part is short, so they are refused.
        QTest::newRow("too short") << u"2026121"_s << QDate();
        QTest::newRow("letters") << u"2026a214"_s << QDate();
    }
    void typedDates()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QCOMPARE(ParseTypedDate(typed), date);
    }

    // A day that already is the month's last maps to itself, and December must end in its own
    // year.
    void monthEnd_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("end");
        QTest::newRow("leap february") << QDate(2024, 2, 10) << QDate(2024, 2, 29);
        QTest::newRow("february") << QDate(2023, 2, 28) << QDate(2023, 2, 28);
        QTest::newRow("december rolls over") << QDate(2023, 12, 5) << QDate(2023, 12, 31);
        QTest::newRow("thirty") << QDate(2024, 4, 30) << QDate(2024, 4, 30);
    }
    void monthEnd()
    {
        QFETCH(QDate, day);
        QFETCH(QDate, end);
        QCOMPARE(MonthEnd(day), end);
    }

    // This check is narrower than ParseTypedDate: only dashes are accepted, so 2024/03/15 fails
    // here although the typed form allows slashes.
    void isValidDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("iso") << u"2024-03-15"_s << true;
        QTest::newRow("trimmed") << u"  2024-03-15 "_s << true;
        QTest::newRow("no zeros") << u"2024-3-5"_s << true;
        QTest::newRow("29 feb leap") << u"2024-02-29"_s << true;
        QTest::newRow("29 feb") << u"2023-02-29"_s << false;
        QTest::newRow("slashes") << u"2024/03/15"_s << false;
        QTest::newRow("month 13") << u"2024-13-01"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("words") << u"明天"_s << false;
    }
    void isValidDate()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsValidDate(text), valid);
    }

    void processFormats()
    {
        QCOMPARE(DateToStr(QDate(2024, 3, 15)), u"2024-03-15"_s);
        QCOMPARE(TimeToStr(QTime(8, 5, 9)), u"08:05:09"_s);
        QCOMPARE(DateTimeToStr(QDateTime(QDate(2024, 3, 5), QTime(8, 5, 9))), u"2024-03-05 08:05:09"_s);
        QCOMPARE(ProcessFormats().currencyString, u"￥"_s);
        QCOMPARE(ProcessFormats().thousandSeparator, u',');
    }

    // TextAfter cuts at the first separator, so 1)a)b leaves a)b. Without a separator both cutting
    // routines return an empty text, not the whole input, whereas SqlBeforeWhere returns the whole
    // statement when it has no where.
    void textRoutines()
    {
        QCOMPARE(TextAfter(u"12)Hardware"_s, u")"_s), u"Hardware"_s);
        QCOMPARE(TextAfter(u"Hardware"_s, u")"_s), QString());
        QCOMPARE(TextAfter(u"1)a)b"_s, u")"_s), u"a)b"_s);
        QCOMPARE(TextBefore(u"12)Hardware"_s, u")"_s), u"12"_s);
        QCOMPARE(TextBefore(u"Hardware"_s, u")"_s), QString());
        QCOMPARE(SqlBeforeWhere(u"SELECT * FROM ZLSPINFO where SPCODE='1'"_s), u"SELECT * FROM ZLSPINFO "_s);
        QCOMPARE(SqlBeforeWhere(u"SELECT * FROM ZLSPINFO"_s), u"SELECT * FROM ZLSPINFO"_s);
        QCOMPARE(QuotedStr(u"O'Brien"_s), u"'O''Brien'"_s);
        QCOMPARE(QuotedStr(QString()), u"''"_s);
    }

    void compressRoundTrip()
    {
        QByteArray data;
        // 7 and 251 share no factor, so the pattern runs through 251 different bytes before it
        // repeats: varied data that still compresses.
        for (int i = 0; i < 100000; ++i)
            data.append(char(i * 7 % 251));
        QByteArray stream = data;
        QVERIFY(CompressStream(stream));
        // First four bytes: the uncompressed length, little endian; then a zlib header.
        QCOMPARE(quint8(stream[0]), quint8(100000 & 0xFF));
        // 100000 is 0x000186A0, so the length is stored as A0 86 01 00.
        QCOMPARE(quint8(stream[1]), quint8((100000 >> 8) & 0xFF));
        QCOMPARE(quint8(stream[2]), quint8((100000 >> 16) & 0xFF));
        QCOMPARE(quint8(stream[3]), quint8(0));
        QCOMPARE(quint8(stream[4]), quint8(0x78));
        QCOMPARE(quint8(stream[5]), quint8(0xDA));   // maximum compression
        QVERIFY(DecompressStream(stream));
        QCOMPARE(stream, data);
    }

    // Empty input is refused in both directions, so a caller with nothing to store must handle
    // that case itself.
    void compressRejectsEmpty()
    {
        QByteArray empty;
        QVERIFY(!CompressStream(empty));
        QVERIFY(!DecompressStream(empty));
    }

    // The rows built from the good stream each break one thing. Its 5000 bytes are 0x1388, so the
    // first byte is 0x88 and can go one up or down without a carry.
    void decompressCorrupt_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QByteArray good = QByteArray(5000, 'x');
        QVERIFY(CompressStream(good));
        QTest::newRow("three bytes") << QByteArray("\x05\x00\x00", 3);
        QTest::newRow("length only") << QByteArray("\x05\x00\x00\x00", 4);
        // The last four bytes of a zlib stream are its checksum; cutting five also takes a byte of
        // the packed data.
        QTest::newRow("truncated") << good.left(good.size() - 5);
        QByteArray flipped = good;
        // Offset 8 lies behind the four length bytes and the two zlib header bytes, so the damage
        // is in the packed data.
        flipped[8] = char(flipped[8] ^ 0x55);
        QTest::newRow("flipped byte") << flipped;
        QByteArray longer = good;
        longer[0] = char(quint8(longer[0]) + 1);   // claims one byte more than the stream holds
        QTest::newRow("length too large") << longer;
        QByteArray shorter = good;
        shorter[0] = char(quint8(shorter[0]) - 1);
        QTest::newRow("length too small") << shorter;
        QByteArray huge = good;
        huge[0] = huge[1] = huge[2] = huge[3] = char(0xFF);   // 4 GiB from a few bytes
        QTest::newRow("lying header") << huge;
        QTest::newRow("not zlib") << QByteArray("\x10\x00\x00\x00garbagegarbage!!", 20);
        QTest::newRow("bytes after the end") << good + QByteArray("tail");
        // mid(4) drops the second length, leaving one complete zlib stream right behind another.
        // The first alone matches the declared length, so only the leftover input gives the row
        // away.
        QTest::newRow("two streams") << good + good.mid(4);
        // 64 MiB of zeros in a few dozen kilobytes, declared as ten bytes.
        QByteArray bomb(64 * 1024 * 1024, '\0');
        QVERIFY(CompressStream(bomb));
        bomb[0] = char(10);
        bomb[1] = bomb[2] = bomb[3] = char(0);
        QTest::newRow("inflates far beyond its length") << bomb;
        QByteArray zero = good;
        zero[0] = zero[1] = zero[2] = zero[3] = char(0);
        QTest::newRow("declares nothing") << zero;
    }
    void decompressCorrupt()
    {
        QFETCH(QByteArray, stream);
        // DecompressStream works in place, so the fetched stream is kept for the comparison
        // afterwards.
        QByteArray copy = stream;
        QVERIFY(!DecompressStream(copy));
        QCOMPARE(copy, stream);   // untouched on failure
    }

    // A stream that truly inflates to more than the caller allows is refused before it is all
    // unpacked; within the limit it is unpacked as it is.
    void decompressLimit_data()
    {
        // Values streamed into a row must have exactly the column's type, hence the qint64 casts.
        QTest::addColumn<qint64>("maxSize");
        QTest::addColumn<bool>("ok");
        QTest::newRow("far below") << qint64(1024 * 1024) << false;
        QTest::newRow("one byte short") << qint64(32 * 1024 * 1024 - 1) << false;
        // The limit is inclusive: 33554432 bytes pass under a limit of 33554432 and fail under one
        // less.
        QTest::newRow("exactly") << qint64(32 * 1024 * 1024) << true;
        QTest::newRow("default") << kMaxStreamSize << true;
    }
    void decompressLimit()
    {
        QFETCH(qint64, maxSize);
        QFETCH(bool, ok);
        const QByteArray data(32 * 1024 * 1024, 'z');
        QByteArray stream = data;
        QVERIFY(CompressStream(stream));
        // The packed form is smaller than every limit in the table, so a refusal must come from
        // the unpacked size.
        QVERIFY(stream.size() < 256 * 1024);
        const QByteArray packed = stream;
        QCOMPARE(DecompressStream(stream, maxSize), ok);
        QCOMPARE(stream, ok ? data : packed);
    }

    // Short of memory, a stream that would fit the limits is refused like any other failure:
    // a child process with its address space capped decompresses 256 MB and must get false.
    void decompressShortOfMemory()
    {
        QByteArray stream(256 * 1024 * 1024, 'z');
        QVERIFY(CompressStream(stream));
        // The cap cannot be taken back easily, so it is set in a child; the test process keeps its
        // memory for the tests that follow.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            CapAddressSpace(64);   // room for the program as it is and 64 MB more: not for 256 MB
            // _exit skips the exit handlers and the flushing of buffers copied from the parent,
            // which could print test output twice. Status 0 means the stream was refused, as
            // expected.
            _exit(DecompressStream(stream) ? 1 : 0);   // a bad_alloc escaping aborts instead
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // The exit status has a meaning only after a normal exit, so this is checked first.
        QVERIFY2(WIFEXITED(status), "the child ended on a signal: bad_alloc escaped");
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void fileVersion()
    {
        const QString self = QCoreApplication::applicationFilePath();
        QCOMPARE(FileVersionText(self), QStringLiteral(VN_VERSION_TEXT));
        const QStringList parts = QStringLiteral(VN_VERSION_TEXT).split(u'.');
        QCOMPARE(FileVersionShort(self), parts[0] + u'.' + parts[1]);
        QTemporaryDir dir;
        const QString plain = dir.filePath(u"plain.bin"_s);
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no version here");
        // Closing writes out the buffered text, so the version lookup reads the finished file.
        f.close();
        QCOMPARE(FileVersionText(plain), QString());
        QCOMPARE(FileVersionShort(plain), QString());
        QCOMPARE(FileVersionText(dir.filePath(u"missing"_s)), QString());
    }
};

// This main creates a QCoreApplication, which applicationFilePath needs, and no GUI.
QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
