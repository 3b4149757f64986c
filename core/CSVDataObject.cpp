/*
 * Keeps one row's cells as an ordered list of name and value pairs, searched from the front by
 * exact name.
 */
#include "core/CSVDataObject.h"

#include "platform/Log.h"

namespace pelvora {

CSVDataObject::CSVDataObject(std::string major, Attributes atrributeDic, std::vector<std::string> allKeys)
    : _major(std::move(major)), _allKeys(std::move(allKeys)), _atrributesDic(std::move(atrributeDic)) {}

// Rows from CSVTable::CreateTable hold their first column only as ID(), so asking for it here by
// name logs the error.
std::string CSVDataObject::GetValue(const std::string& key) const {
  for (const auto& [name, value] : _atrributesDic) {
    if (name == key) return value;
  }
  Log::Error("The data not include value of this key.");
  return {};
}

void CSVDataObject::SetKey(const std::string& key, const std::string& value) {
  for (auto& [name, old] : _atrributesDic) {
    if (name == key) {
      old = value;
      return;
    }
  }
  Log::Error("The data not include the key.");
}

std::string CSVDataObject::Signature(const std::vector<std::string>& keys) {
  std::string out;
  for (const auto& k : keys) out += k + "-";
  return out;
}

// Built from the header, not from the cells, so a row with missing columns still matches its
// table.
std::string CSVDataObject::GetFormat() const { return Signature(_allKeys); }

std::string CSVDataObject::ToString() const {
  std::string out;
  for (const auto& [name, value] : _atrributesDic) out += name + ": " + value + ".  ";
  return out;
}

}  // namespace pelvora
