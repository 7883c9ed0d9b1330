// The show options of a sequence as the engine plays them: shuffled rounds, a different picture on
// each screen.
#include "SaverFolder.h"
#include "ShowOrder.h"
#include "ShowPlayer.h"
#include "ShowScript.h"

#include <gtest/gtest.h>

#include <set>

namespace zanto::test {
namespace {

const QSize FrameSize(320, 200);

// Names run a.bmp, b.bmp, c.bmp and so on, already in ascending order, so a sorted round can be
// compared with this list directly. The names stay single letters up to a count of 26.
QStringList Letters(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("%1.bmp").arg(QChar(u'a' + i)));
    return names;
}

// `rounds` rounds of a script's order, as picture names.
QList<QStringList> Rounds(const ShowScript &script, quint64 seed, int rounds, int skip = 0) {
    // One order object serves all the rounds. Making a new one per round would start again from
    // the seed and hide what happens between the end of one round and the start of the next.
    ShowOrder order(script, seed, skip);
    QList<QStringList> all;
    for (int r = 0; r < rounds; ++r) {
        QStringList round;
        for (qsizetype i = 0; i < script.Pictures().size(); ++i)
            round.append(script.Pictures()[order.Next()].name);
        all.append(round);
    }
    return all;
}

TEST(ShuffledOrder, EachPictureOncePerRoundNewOrdersAndNoRepeatAcrossRounds) {
    // Two is the tightest case: after "a b" the next round may not open with b, so it must be "a
    // b" again. Seeds can then differ only in which picture comes first.
    for (const int count : {2, 3, 7}) {
        SCOPED_TRACE(count);
        SaverFolder saver;
        saver.WriteSequences({{QStringLiteral("S"), QStringLiteral("Spin|6|1"), Letters(count),
                               QStringLiteral("Order=Shuffle\r\n")}});
        const ShowScript script = ShowScript::Load(saver.Path());
        const QList<QStringList> rounds = Rounds(script, 42, 60);
        std::set<QStringList> orders;
        for (qsizetype r = 0; r < rounds.size(); ++r) {
            QStringList sorted = rounds[r];
            sorted.sort();
            // Sorting drops the order and leaves the content, so a picture missing from the round
            // or shown twice in it fails here.
            EXPECT_EQ(sorted, Letters(count)) << "round " << r;
            if (r > 0) {
                EXPECT_NE(rounds[r].front(), rounds[r - 1].back()) << "round " << r;
            }
            orders.insert(rounds[r]);
        }
        // Two pictures can only take turns; more come in new orders.
        if (count > 2) {
            // Three pictures have six possible orders, so at least four of them must turn up
            // within the 60 rounds.
            EXPECT_GT(orders.size(), 3u) << "a new order each round";
        }
        EXPECT_EQ(Rounds(script, 42, 60), rounds) << "the same seed, the same order";
        EXPECT_NE(Rounds(script, 43, 60), rounds);
    }
}

TEST(ShuffledOrder, ListedSequencesKeepTheirOrderAndAPictureListedTwiceNeverFollowsItself) {
    SaverFolder saver;
    saver.WriteSequences({{QStringLiteral("Listed"), QStringLiteral("Spin|6|1"), {"x.bmp", "y.bmp"}},
                          {QStringLiteral("Mixed"),
                           QStringLiteral("Spin|6|1"),
                           {"a.bmp", "b.bmp", "A.BMP", "c.bmp"},
                           QStringLiteral("order=shuffle\r\n")}});
    const ShowScript script = ShowScript::Load(saver.Path());
    // Kept outside the round loop, so the last picture of one round is also compared with the
    // first of the next. It starts empty, which differs from any name.
    QString before;
    for (const QStringList &round : Rounds(script, 7, 40)) {
        EXPECT_EQ(round.mid(0, 2), QStringList({"x.bmp", "y.bmp"}));
        for (const QString &name : round) {
            // Compared without regard to case, because a.bmp and A.BMP in the list count as the
            // same picture.
            EXPECT_NE(name.toLower(), before.toLower()) << round.join(u' ').toStdString();
            before = name;
        }
    }
}

TEST(ShuffledOrder, WithoutTheKeyTheOrderIsTheListAsBefore) {
    SaverFolder saver;
    saver.WriteSequences(
        {{QStringLiteral("S"), QStringLiteral("Spin|6|1"), Letters(4), QStringLiteral("Order=\r\n")}});
    // The Order key is present but has no value. Whatever the seed, each of the three rounds must
    // be a.bmp to d.bmp as listed.
    for (const QStringList &round : Rounds(ShowScript::Load(saver.Path()), 9, 3))
        EXPECT_EQ(round, Letters(4));
}

TEST(ShuffledOrder, RenderedFramesFollowTheSeed) {
    SaverFolder saver;
    saver.WriteSettings();
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    const QStringList names = Letters(3);
    for (int i = 0; i < 3; ++i)
        saver.WriteBitmap(names[i], {64, 48}, colours[i]);
    saver.WriteSequences(
        {{QStringLiteral("S"), QStringLiteral("Spin|0|1"), names, QStringLiteral("Order=Shuffle\r\n")}});
    // A cut every second: the colour standing at each second is the order.
    const auto shown = [&](quint64 seed) {
        ShowPlayer player(ShowScript::Load(saver.Path()), FrameSize, seed);
        QStringList seen;
        // Samples fall at 500, 1500, up to 29500 ms, the middle of each one-second stand. That
        // gives 30 colours, or ten rounds of three.
        for (qint64 ms = 500; ms < 30000; ms += 1000)
            seen.append(DominantColour(player.FrameAt(ms)));
        return seen;
    };
    const QStringList first = shown(5);
    EXPECT_EQ(shown(5), first);
    EXPECT_NE(shown(6), first);
    for (qsizetype i = 0; i < first.size(); i += 3) {
        QStringList round = first.mid(i, 3);
        round.sort();
        EXPECT_EQ(round, QStringList({"blue", "green", "red"}));
    }
}

TEST(EachScreen, ScreensShowDifferentPicturesOfTheSameOrderOnlyWhenAsked) {
    SaverFolder saver;
    saver.WriteSettings();
    saver.WriteBitmap(QStringLiteral("r.bmp"), {64, 48}, Qt::red);
    saver.WriteBitmap(QStringLiteral("g.bmp"), {64, 48}, Qt::green);
    saver.WriteBitmap(QStringLiteral("b.bmp"), {64, 48}, Qt::blue);
    const QList<SequenceText> sequences = {{QStringLiteral("S"),
                                            QStringLiteral("Random|2|1"),
                                            {"r.bmp", "g.bmp", "b.bmp"},
                                            QStringLiteral("Order=Shuffle\r\n")}};
    const auto standing = [&](int screen) {
        // Every screen gets the same seed, so a difference between two results can come only from
        // the screen number.
        ShowPlayer player(ShowScript::Load(saver.Path()), FrameSize, 3, PictureFeed::Mode::Immediate, {},
                          PictureFeed::DefaultTimeLimitMs, screen);
        QStringList colours;
        // A change of 500 ms and a stand of one second make a period of 1500 ms. Sampling from
        // 1000 ms on therefore always meets a picture halfway through its stand, never a
        // transition.
        for (qint64 ms = 1000; ms < 15000; ms += 1500)
            colours.append(DominantColour(player.FrameAt(ms)));
        return colours;
    };
    saver.WriteSequences(sequences, QStringLiteral("1"));
    EXPECT_EQ(standing(1), standing(0)) << "all screens the same, as before";

    // Overwrites the sequence file in the same folder. The later calls see the new key because
    // each one loads the script afresh.
    saver.WriteSequences(sequences, QStringLiteral("1"), QStringLiteral("Screens=Each\r\n"));
    const QStringList first = standing(0);
    const QStringList second = standing(1);
    const QStringList third = standing(2);
    // Ten samples cover three full rounds and the start of a fourth, so the screens must also
    // differ where one round passes into the next.
    for (qsizetype i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(first[i], second[i]);
        EXPECT_NE(second[i], third[i]);
        EXPECT_NE(first[i], third[i]);
    }
}

} // namespace
} // namespace zanto::test
