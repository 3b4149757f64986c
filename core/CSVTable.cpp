/*
 * Parses comma-separated text into rows, finds and edits them by key, and writes them back as
 * text. Rows live in a vector that keeps their order, while a map gives each key's position in it;
 * both must change together. Parsed rows and later additions pass the same checks in
 * AddDataObject, and a deletion rebuilds the map.
 */
#include "core/CSVTable.h"

#include <utility>

#include "core/StringSplit.h"
#include "platform/Log.h"

namespace pelvora {
namespace {

std::string Trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  size_t b = s.find_first_not_of(kSpace);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(kSpace);
  return std::string(s.substr(b, e - b + 1));
}

void DropLast(std::string& s) {
  if (!s.empty()) s.pop_back();
}

}  // namespace

CSVTable::CSVTable(std::string tableName, std::vector<std::string> attributeKeys)
    : _name(std::move(tableName)), _atrributeKeys(std::move(attributeKeys)) {}

std::optional<CSVTable> CSVTable::CreateTable(const std::string& tableName, std::string_view tableContent) {
  // A byte-order mark from a spreadsheet export would otherwise stick to the first header.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  // Text shorter than the mark gives a shorter piece here, which simply compares unequal.
  if (tableContent.substr(0, kBom.size()) == kBom) tableContent.remove_prefix(kBom.size());

  std::string text;
  text.reserve(tableContent.size());
  for (char c : tableContent) {
    if (c != '\r') text += c;
  }
  std::vector<std::string> lines = StringSplit::Split(text, "\n");
  if (lines.size() < 2) {
    Log::Error("The csv file is not csv table format.");
    return std::nullopt;
  }

  CSVTable table(tableName, StringSplit::Split(lines[0], ","));
  const auto& header = table._atrributeKeys;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields = StringSplit::Split(lines[i], ",");
    std::string key = Trim(fields[0]);
    // This bound keeps header[k] below in range. A row with fewer fields is accepted and just
    // lacks its last columns.
    if (fields.size() > header.size()) {
      Log::Error("The csv row '" + key + "' has more fields than the header; the row is skipped.");
      continue;
    }
    CSVDataObject::Attributes attributes;
    for (size_t k = 1; k < fields.size(); ++k) attributes.emplace_back(Trim(header[k]), Trim(fields[k]));
    // Key and signature match by construction, so only a repeated key can be refused here: the
    // first row with that key stays and parsing goes on.
    table.AddDataObject(key, CSVDataObject(key, std::move(attributes), header));
  }
  return table;
}

const CSVDataObject* CSVTable::Find(const std::string& key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : rows_[it->second].get();
}

CSVDataObject* CSVTable::GetDataObject(const std::string& dataMajorKey) {
  // as_const picks the const overload; without it this function would call itself without end.
  return const_cast<CSVDataObject*>(std::as_const(*this).GetDataObject(dataMajorKey));
}

const CSVDataObject* CSVTable::GetDataObject(const std::string& dataMajorKey) const {
  const CSVDataObject* row = Find(dataMajorKey);
  if (!row) Log::Error("The table not include data of this key.");
  return row;
}

// All three checks come before the first change, so a refusal leaves rows and index as they were.
// The table stores its own copy of `value`.
bool CSVTable::AddDataObject(const std::string& dataMajorKey, const CSVDataObject& value) {
  if (dataMajorKey != value.ID()) {
    Log::Error("所设对象的主键值与给定主键值不同！设置失败！");
    return false;
  }
  if (value.GetFormat() != GetFormat()) {
    Log::Error("所设对象的的签名与表的签名不同！设置失败！");
    return false;
  }
  if (Find(dataMajorKey)) {
    Log::Error("表中已经存在主键为 '" + dataMajorKey + "' 的对象！设置失败！");
    return false;
  }
  index_.emplace(dataMajorKey, rows_.size());
  rows_.push_back(std::make_unique<CSVDataObject>(value));
  return true;
}

void CSVTable::DeleteDataObject(const std::string& dataMajorKey) {
  auto it = index_.find(dataMajorKey);
  if (it == index_.end()) {
    Log::Error("The table not include the key.");
    return;
  }
  // Later rows move down one place: deleting position 1 of three puts the row from 2 at 1, while
  // the index still says 2 until Reindex runs. Pointers to the other rows stay valid, since only
  // their owners move.
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(it->second));
  Reindex();
}

void CSVTable::DeleteAllDataObject() {
  rows_.clear();
  index_.clear();
}

void CSVTable::Reindex() {
  index_.clear();
  for (size_t i = 0; i < rows_.size(); ++i) index_.emplace(rows_[i]->ID(), i);
}

std::string CSVTable::GetFormat() const { return CSVDataObject::Signature(_atrributeKeys); }

std::string CSVTable::GetContent() const {
  std::string content;
  for (const auto& field : _atrributeKeys) content += Trim(field + ",");
  DropLast(content);
  if (rows_.empty()) {
    Log::Warning("The table is empty, fuction named 'GetContent()' will just retrun key's list.");
    return content;
  }
  for (const auto& row : rows_) {
    content += "\n" + row->ID() + ",";
    for (const auto& [name, value] : *row) content += Trim(value + ",");
    // Removes just the one surplus comma, so an empty last cell survives: key 7 with cells "a" and
    // "" builds "7,a,," and ends as "7,a,".
    DropLast(content);
  }
  return content;
}

std::string CSVTable::ToString() const {
  std::string out;
  for (const auto& row : rows_) out += row->ToString() + "\n";
  return out;
}

CSVTable::Iterator CSVTable::begin() const {
  if (rows_.empty()) Log::Warning("The table is empty.");
  return Iterator(rows_.begin());
}

}  // namespace pelvora
