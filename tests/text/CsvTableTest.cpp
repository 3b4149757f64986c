/*
 * Pins down how CSVTable reads text into keyed rows, looks them up, changes them and writes them
 * back. Each test builds a table, mostly through CreateTable from a short literal, and compares
 * its rows through Dump or its text through GetContent. Refusals do not throw: they show as a
 * false, null or empty result, or as a row left out, together with a logged line, so a LogCapture
 * has to be alive before the call it watches. The exact log texts are part of what is checked.
 */
#include <gtest/gtest.h>

#include "core/CSVTable.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace pelvora {
namespace {

// The rows of a table as "key:col=value,col=value" in order.
std::vector<std::string> Dump(const CSVTable& table) {
  // Every pair is followed by a comma, the last one included, and a row with an empty key and no
  // columns comes out as ":".
  std::vector<std::string> out;
  // Looping over an empty table logs a warning, which DeleteRows below relies on.
  for (const auto& row : table) {
    std::string line = row.ID() + ":";
    for (const auto& [column, value] : row) line += column + "=" + value + ",";
    out.push_back(line);
  }
  return out;
}

struct ParseCase {
  const char* name;
  const char* text;
  std::vector<std::string> rows;
  std::vector<std::string> errors;  // logged at error level, in order
};

class CsvParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CsvParse, ReadsRowsAndLogsRefusals) {
  const ParseCase& c = GetParam();
  LogCapture log;
  auto table = CSVTable::CreateTable("T", c.text);
  // A refused row does not fail the whole table: the remaining rows are still read, and the
  // refusal shows in the log alone.
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(Dump(*table), c.rows);
  std::vector<std::string> errors;
  for (const auto& line : log.Lines()) {
    // Warnings and lesser lines are passed over, so a case lists errors only.
    if (line.level == LogLevel::Error) errors.push_back(line.text);
  }
  EXPECT_EQ(errors, c.errors);
}

// Text is split at line feeds, and an empty piece still counts as a row with an empty key.
// "Key,A\n\nR1,1\n" gives an empty line, R1 and another empty line; the second empty key is a
// duplicate, so it is refused with an error while ":" and R1 stay. The case names become test
// names, so they may hold letters and digits but no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvParse,
    ::testing::Values(
        ParseCase{"LineFeeds", "Key,A,B\nR1,1,2\nR2,3,4", {"R1:A=1,B=2,", "R2:A=3,B=4,"}, {}},
        ParseCase{"WindowsLineEnds", "Key,A,B\r\nR1,1,2\r\nR2,3,4", {"R1:A=1,B=2,", "R2:A=3,B=4,"}, {}},
        ParseCase{"TrimsKeysNamesAndValues", "Key, A \n  R1 ,  5  ", {"R1:A=5,"}, {}},
        ParseCase{"ShortRowLacksColumns", "Key,A,B\nR1,1", {"R1:A=1,"}, {}},
        ParseCase{"HeaderAndLineFeedGiveEmptyRow", "Key,A\n", {":"}, {}},
        ParseCase{"FinalLineFeedAddsEmptyRow", "Key,A\nR1,1\n", {"R1:A=1,", ":"}, {}},
        ParseCase{"SecondEmptyLineIsDuplicate", "Key,A\n\nR1,1\n", {":", "R1:A=1,"},
                  {"表中已经存在主键为 '' 的对象！设置失败！"}},
        ParseCase{"FirstOfTwoKeysWins", "Key,A\nR1,1\nR1,2", {"R1:A=1,"},
                  {"表中已经存在主键为 'R1' 的对象！设置失败！"}},
        ParseCase{"WiderRowIsSkipped", "Key,A\nR1,1,2\nR2,3", {"R2:A=3,"},
                  {"The csv row 'R1' has more fields than the header; the row is skipped."}},
        ParseCase{"ByteOrderMarkIsDropped", "\xEF\xBB\xBFKey,A\nR1,1", {"R1:A=1,"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvTable, RefusesTextWithoutARow) {
  // A header without a line feed has no row after it, and a lone carriage return does not count as
  // a line end. "Key,A\n" from the cases above is accepted, because an empty row follows its line
  // feed.
  for (const char* text : {"", "Key,A,B", "Key,A\r"}) {
    LogCapture log;
    EXPECT_FALSE(CSVTable::CreateTable("T", text).has_value()) << text;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "The csv file is not csv table format."));
  }
}

TEST(CsvTable, HeaderKeepsFieldsAsSplit) {
  auto table = CSVTable::CreateTable("T", "Key , A\nR1,1");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->Name(), "T");
  EXPECT_EQ(table->AtrributeKeys(), (std::vector<std::string>{"Key ", " A"}));
  // Each header field is followed by a dash with its spaces kept: "Key " and " A" give "Key - A-".
  EXPECT_EQ(table->GetFormat(), "Key - A-");
  // Rows carry the header of the table they were read for; column names are trimmed.
  EXPECT_EQ(table->GetDataObject("R1")->GetFormat(), "Key - A-");
  EXPECT_EQ(table->GetDataObject("R1")->GetValue("A"), "1");
}

TEST(CsvTable, MissingRowsAndColumnsReadAsNothingWithOneErrorPerRead) {
  auto table = CSVTable::CreateTable("T", "Key,A\nR1,5");
  ASSERT_TRUE(table);
  LogCapture log;
  EXPECT_EQ(table->GetDataObject("R9"), nullptr);
  EXPECT_EQ(log.Count("The table not include data of this key."), 1);

  const CSVDataObject& row = *table->GetDataObject("R1");
  EXPECT_EQ(row.GetValue("B"), "");
  EXPECT_EQ(row["B"], "");
  // One error from GetValue and one from the indexer, so both ways of reading report a missing
  // column.
  EXPECT_EQ(log.Count("The data not include value of this key."), 2);
}

TEST(CsvTable, IndexersReadAndAssign) {
  auto table = CSVTable::CreateTable("T", "Key,A\nR1,5");
  ASSERT_TRUE(table);
  // Points at the row inside the table, not at a copy: the 7 assigned through it shows up in the
  // table's Dump below.
  CSVDataObject* row = (*table)["R1"];
  ASSERT_NE(row, nullptr);
  (*row)["A"] = "7";
  EXPECT_EQ(std::string((*row)["A"]), "7");

  (*table)["R2"] = CSVDataObject("R2", {{"A", "9"}}, table->AtrributeKeys());
  // Assigning under an unknown key appended R2. The row pointer taken earlier is used again below,
  // so adding a row must leave existing rows where they are.
  EXPECT_EQ(Dump(*table), (std::vector<std::string>{"R1:A=7,", "R2:A=9,"}));

  LogCapture log;
  (*row)["B"] = "1";  // columns cannot be added
  EXPECT_TRUE(log.Contains(LogLevel::Error, "The data not include the key."));
  EXPECT_EQ(row->ToString(), "A: 7.  ");
}

// One refused add: the key passed to AddDataObject, the row passed with it, and the single error
// expected.
struct AddCase {
  const char* name;
  const char* key;
  CSVDataObject row;
  const char* error;
};

// The key comparison comes first, then the header comparison, then the check for a key already
// present. The first case breaks two rules at once and must log only the first; the last has a
// matching key and header, so only its presence in the table is wrong.
TEST(CsvTable, AddRefusesInOrderAndLeavesTheTable) {
  const std::vector<std::string> header{"Key", "A"};
  const std::vector<AddCase> cases{
      // A wrong key is reported before a wrong signature.
      {"KeyDiffers", "R2", CSVDataObject("R3", {}, {"Key", "B"}), "所设对象的主键值与给定主键值不同！设置失败！"},
      {"SignatureDiffers", "R2", CSVDataObject("R2", {{"B", "1"}}, {"Key", "B"}),
       "所设对象的的签名与表的签名不同！设置失败！"},
      {"KeyPresent", "R1", CSVDataObject("R1", {{"A", "2"}}, header), "表中已经存在主键为 'R1' 的对象！设置失败！"},
  };
  for (const auto& c : cases) {
    auto table = CSVTable::CreateTable("T", "Key,A\nR1,1");
    ASSERT_TRUE(table);
    LogCapture log;
    EXPECT_FALSE(table->AddDataObject(c.key, c.row)) << c.name;
    EXPECT_EQ(log.Lines().size(), 1u) << c.name;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error)) << c.name;
    // Compares the header as well as the rows, so a refused add that altered either would be
    // caught.
    EXPECT_EQ(table->GetContent(), "Key,A\nR1,1") << c.name;
  }
}

TEST(CsvTable, DeleteRows) {
  auto table = CSVTable::CreateTable("T", "Key,A\nR1,1\nR2,2\nR3,3");
  ASSERT_TRUE(table);
  table->DeleteDataObject("R2");
  EXPECT_EQ(Dump(*table), (std::vector<std::string>{"R1:A=1,", "R3:A=3,"}));
  // R3 moved up when R2 went, so this lookup fails if keys still lead to the old positions.
  EXPECT_EQ(table->GetDataObject("R3")->GetValue("A"), "3");
  {
    LogCapture log;
    table->DeleteDataObject("R2");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "The table not include the key."));
  }
  table->DeleteAllDataObject();
  EXPECT_EQ(table->Count(), 0u);
  LogCapture log;
  EXPECT_TRUE(Dump(*table).empty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "The table is empty."));
}

TEST(CsvTable, ContentWritesBack) {
  auto table = CSVTable::CreateTable("T", "Key,A,B\nR1,1,2");
  ASSERT_TRUE(table);
  // No line feed follows the last row. One there would be read back as an extra row with an empty
  // key.
  EXPECT_EQ(table->GetContent(), "Key,A,B\nR1,1,2");
  EXPECT_EQ(table->ToString(), "A: 1.  B: 2.  \n");

  // A row's values follow its own column order, not the header's.
  table->AddDataObject("R2", CSVDataObject("R2", {{"B", "4"}, {"A", "3"}}, table->AtrributeKeys()));
  EXPECT_EQ(table->GetContent(), "Key,A,B\nR1,1,2\nR2,4,3");

  CSVTable empty("E", {" Key", " A"});
  LogCapture log;
  // The names were given with leading spaces; writing trims them.
  EXPECT_EQ(empty.GetContent(), "Key,A");
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "The table is empty, fuction named 'GetContent()' will just retrun key's list."));
}

TEST(CsvTable, ShippedTablesSurviveAWriteAndReread) {
  for (const char* name : {"TreasuryData", "FlayingCatData", "WorkbenchData", "CommodityData", "NumberData"}) {
    auto text = Resources::LoadText(std::string("data/") + name);
    ASSERT_TRUE(text) << name;
    LogCapture log;
    auto first = CSVTable::CreateTable(name, *text);
    ASSERT_TRUE(first) << name;
    // The comparison is with the first table's output and not with the shipped text, because
    // reading trims fields and may skip rows, so the raw text need not come back unchanged.
    auto second = CSVTable::CreateTable(name, first->GetContent());
    ASSERT_TRUE(second) << name;
    EXPECT_EQ(second->GetContent(), first->GetContent()) << name;
    EXPECT_EQ(Dump(*second), Dump(*first)) << name;
    EXPECT_FALSE(log.Contains(LogLevel::Error, "The csv file is not csv table format.")) << name;
  }
}

}  // namespace
}  // namespace pelvora
