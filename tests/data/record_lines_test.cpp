#include "data/record_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/record_store.h"
#include "data_test_util.h"

namespace velna {
namespace {

using Strings = std::vector<std::string>;

class RecordLinesTest : public testing::Test {
 protected:
  void Store(std::initializer_list<std::string> lines) {
    store.Clear();
    for (const std::string& line : lines) store.Append(QByteArrayView(line.data(), line.size()));
    model.Reset(&store);
  }
  // What the store holds once the model's lines are given back.
  Strings GivenBack() {
    qsizetype bad = -1;
    const std::optional<QByteArray> bytes = model.Encode(&bad);
    EXPECT_TRUE(bytes.has_value()) << "line " << bad;
    RecordStore back;
    back.AssignBuffer(bytes.value_or(QByteArray()));
    return test::Lines(back);
  }

  RecordStore store;
  RecordLines model;
};

TEST_F(RecordLinesTest, ShowsTheStoreAndTheLineAfterTheLastBreak) {
  model.Reset(nullptr);
  EXPECT_EQ(model.Count(), 1);
  EXPECT_EQ(model.PlainText(), QString());

  Store({"Herbarium", "53394512"});
  EXPECT_EQ(model.Count(), 3);
  EXPECT_EQ(model.PlainText(), QStringLiteral("Herbarium\n53394512\n"));
  EXPECT_TRUE(model.IsStoreLine(0));
  EXPECT_FALSE(model.IsModified());
  EXPECT_EQ(GivenBack(), (Strings{"Herbarium", "53394512"}));

  // Without the empty line after the text, an empty last store line still needs one, or
  // the text would end at it and lose it.
  Store({"a", ""});
  model.Reset(&store, false);
  EXPECT_EQ(model.Count(), 3);
  EXPECT_EQ(GivenBack(), (Strings{"a", ""}));
}

TEST_F(RecordLinesTest, ReplacementsSplitAndJoinLines) {
  Store({"Herbarium", "53394512", "Field notes"});
  struct Case {
    TextPos from, to;
    QString text;
    TextPos after;
    QString plain;
  } cases[] = {
      {{0, 4},
       {0, 4},
       QStringLiteral("X"),
       {0, 5},
       QStringLiteral("HerbXarium\n53394512\nField notes\n")},
      {{0, 10}, {1, 0}, QString(), {0, 10}, QStringLiteral("HerbXarium53394512\nField notes\n")},
      {{0, 10},
       {0, 10},
       QStringLiteral("\r\n"),
       {1, 0},
       QStringLiteral("HerbXarium\n53394512\nField notes\n")},
      // Backwards range, several lines, every kind of line break.
      {{2, 5},
       {1, 2},
       QStringLiteral("a\rb\u2029c"),
       {3, 1},
       QStringLiteral("HerbXarium\n53a\nb\nc notes\n")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(model.Replace(c.from, c.to, c.text), c.after);
    EXPECT_EQ(model.PlainText(), c.plain);
  }
  EXPECT_TRUE(model.IsModified());
  EXPECT_EQ(GivenBack(), (Strings{"HerbXarium", "53a", "b", "c notes"}));
}

// Lines the user did not touch go back as their bytes: bytes that are not CP932, a CR
// inside a line, a character with two codes. So does an edited line whose text is again
// what it was.
TEST_F(RecordLinesTest, UntouchedLinesKeepTheirBytes) {
  const std::string invalid =
                        "5339\xff"
                        "4512",
                    cr = "old\rmac", twin = "\xed\x40 NEC";
  Store({invalid, cr, twin, "53394512"});
  EXPECT_EQ(model.LineText(1), QStringLiteral("old\u240Dmac"));
  model.Replace({3, 8}, {3, 8}, QStringLiteral("9"));
  model.Replace({2, 0}, {2, 0}, QStringLiteral("x"));
  model.Replace({2, 0}, {2, 1}, QString());  // the text is back as it was
  EXPECT_EQ(GivenBack(), (Strings{invalid, cr, twin, "533945129"}));

  // Edited, the CR symbol is a CR again, and a broken byte in the edited line stays that
  // byte; a character CP932 cannot hold stops the giving back at its line.
  model.Replace({1, 3}, {1, 3}, QStringLiteral("-"));
  EXPECT_EQ(GivenBack()[1], "old-\rmac");
  model.Replace({0, 0}, {0, 0}, QStringLiteral("1"));
  EXPECT_EQ(GivenBack()[0], "1" + invalid);
  model.Replace({2, 0}, {2, 0}, QStringLiteral("\U0001F33F"));
  qsizetype bad = -1;
  EXPECT_FALSE(model.Encode(&bad).has_value());
  EXPECT_EQ(bad, 2);
}

TEST_F(RecordLinesTest, UndoAndRedo) {
  Store({"Herbarium", "53394512"});
  // Typing on one line is one step; a deletion, a line break or a jump starts another.
  TextPos caret{1, 8};
  for (const char* c : {"1", "2", "3"})
    caret = model.Replace(caret, caret, QString::fromLatin1(c), RecordLines::EditKind::Typing);
  caret = model.Replace({1, 10}, {1, 11}, QString(), RecordLines::EditKind::Deleting);
  model.Replace({0, 0}, {0, 0}, QStringLiteral("\n"));
  model.Replace({0, 0}, {0, 0}, QStringLiteral("x"), RecordLines::EditKind::Typing);
  EXPECT_EQ(model.PlainText(), QStringLiteral("x\nHerbarium\n5339451212\n"));
  EXPECT_EQ(model.UndoSteps(), 4u);

  EXPECT_EQ(model.Undo(), (TextPos{0, 0}));
  EXPECT_EQ(model.Undo(), (TextPos{0, 0}));
  EXPECT_EQ(model.PlainText(), QStringLiteral("Herbarium\n5339451212\n"));
  EXPECT_EQ(model.Undo(), (TextPos{1, 10}));
  EXPECT_EQ(model.Undo(), (TextPos{1, 8}));
  EXPECT_EQ(model.PlainText(), QStringLiteral("Herbarium\n53394512\n"));
  EXPECT_FALSE(model.IsModified());   // back where it was clean
  EXPECT_TRUE(model.IsStoreLine(1));  // and reading the store again
  EXPECT_FALSE(model.Undo().has_value());

  EXPECT_EQ(model.Redo(), (TextPos{1, 11}));
  EXPECT_EQ(model.PlainText(), QStringLiteral("Herbarium\n53394512123\n"));
  // A new edit drops what could be redone.
  model.Replace({0, 0}, {0, 0}, QStringLiteral("y"));
  EXPECT_FALSE(model.Redo().has_value());
  EXPECT_EQ(model.PlainText(), QStringLiteral("yHerbarium\n53394512123\n"));
}

// Given back to the store, the lines are the store's lines; undo still reaches back, to the
// very bytes of lines the store no longer holds.
TEST_F(RecordLinesTest, UndoReachesPastGivingBack) {
  const std::string broken =
      "5339\xff"
      "4512";
  Store({"Herbarium", broken, "53394512", "Field notes"});
  model.Replace({1, 0}, {2, 8}, QString());  // two lines, the broken one among them, gone
  model.Replace({0, 9}, {0, 9}, QStringLiteral(" 2001"), RecordLines::EditKind::Typing);
  qsizetype bad = -1;
  ASSERT_TRUE(model.GiveBack(store, &bad));
  EXPECT_EQ(test::Lines(store), (Strings{"Herbarium 2001", "", "Field notes"}));
  EXPECT_FALSE(model.IsModified());
  EXPECT_TRUE(model.IsStoreLine(2));
  EXPECT_EQ(model.PlainText(), QStringLiteral("Herbarium 2001\n\nField notes\n"));

  EXPECT_EQ(model.Undo(), (TextPos{0, 9}));
  EXPECT_EQ(model.Undo(), (TextPos{1, 0}));
  EXPECT_TRUE(model.IsModified());
  EXPECT_EQ(GivenBack(), (Strings{"Herbarium", broken, "53394512", "Field notes"}));
  ASSERT_TRUE(model.GiveBack(store, &bad));
  EXPECT_EQ(test::Lines(store), (Strings{"Herbarium", broken, "53394512", "Field notes"}));
  EXPECT_EQ(model.Redo(), (TextPos{1, 0}));
  EXPECT_EQ(model.Redo(), (TextPos{0, 14}));
  EXPECT_EQ(GivenBack(), (Strings{"Herbarium 2001", "", "Field notes"}));

  // A line CP932 cannot hold: nothing given back.
  model.Replace({1, 0}, {1, 0}, QStringLiteral("\U0001F33F"));
  EXPECT_FALSE(model.GiveBack(store, &bad));
  EXPECT_EQ(bad, 1);
  EXPECT_EQ(test::Lines(store), (Strings{"Herbarium", broken, "53394512", "Field notes"}));
}

// Typing joins the step before even when givings back have changed how that step's line is
// held (here as part of the bytes kept for an undone deletion): the lines around it stay.
TEST_F(RecordLinesTest, TypingJoinsAcrossGivingsBack) {
  Store({"a", "b", "c"});
  qsizetype bad = -1;
  model.Replace({1, 1}, {1, 1}, QStringLiteral("x"), RecordLines::EditKind::Typing);
  ASSERT_TRUE(model.GiveBack(store, &bad));
  model.Replace({1, 0}, {2, 1}, QString());
  ASSERT_TRUE(model.GiveBack(store, &bad));
  model.Undo();
  EXPECT_EQ(model.Replace({1, 2}, {1, 2}, QStringLiteral("y"), RecordLines::EditKind::Typing),
            (TextPos{1, 3}));
  EXPECT_EQ(model.PlainText(), QStringLiteral("a\nbxy\nc\n"));
  EXPECT_EQ(GivenBack(), (Strings{"a", "bxy", "c"}));
  model.Undo();
  EXPECT_EQ(model.PlainText(), QStringLiteral("a\nb\nc\n"));
}

TEST_F(RecordLinesTest, FindConfirmsHitsInTheDecodedLines) {
  // ア is 0x83 0x41, its trail byte the letter A; 漢 is 0x8A 0xBF.
  Store({"\x83\x41\x83\x41",
         "x\x8a\xbf"
         "A",
         "53394512", "A last"});
  using Hit = std::pair<TextPos, TextPos>;
  EXPECT_EQ(model.Find(QStringLiteral("A"), {0, 0}), (Hit{{1, 2}, {1, 3}}));
  EXPECT_EQ(model.Find(QStringLiteral("A"), {1, 3}), (Hit{{3, 0}, {3, 1}}));
  EXPECT_EQ(model.Find(QStringLiteral("A"), {3, 1}), (Hit{{1, 2}, {1, 3}}));  // wraps
  EXPECT_EQ(model.Find(QStringLiteral("アア"), {2, 0}), (Hit{{0, 0}, {0, 2}}));
  EXPECT_EQ(model.Find(QStringLiteral("漢A"), {0, 0}), (Hit{{1, 1}, {1, 3}}));
  EXPECT_FALSE(model.Find(QStringLiteral("zz"), {0, 0}).has_value());
  EXPECT_FALSE(model.Find(QString(), {0, 0}).has_value());
  // Edited lines are searched as text.
  model.Replace({2, 0}, {2, 0}, QStringLiteral("zz"));
  EXPECT_EQ(model.Find(QStringLiteral("zz"), {3, 0}), (Hit{{2, 0}, {2, 2}}));
}

TEST_F(RecordLinesTest, LongLinesAreDecodedOnlyAsFarAsShown) {
  std::string line(100000, 'a');
  line += "\x8a\xbf";
  Store({line});
  bool cut = false;
  EXPECT_EQ(model.ShownText(0, 10, &cut), QString(10, QLatin1Char('a')));
  EXPECT_TRUE(cut);
  EXPECT_EQ(model.LineLength(0), 100001);
  EXPECT_EQ(model.ShownText(1, 10, &cut), QString());
  EXPECT_FALSE(cut);
  // A cut through a two-byte character never shows half of it.
  Store({"a\x8a\xbf\x8a\xbf\x8a\xbf\x8a\xbf"});
  EXPECT_EQ(model.ShownText(0, 3, &cut), QStringLiteral("a漢漢"));
  EXPECT_TRUE(cut);
}

}  // namespace
}  // namespace velna
