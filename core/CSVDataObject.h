#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pelvora {

// One row of a CSVTable: its key (the first column) and the other columns by name, in column
// order. Missing columns read as "" with an error line; nothing throws.
class CSVDataObject {
 public:
  using Attributes = std::vector<std::pair<std::string, std::string>>;

  // What row[key] gives: reads like GetValue, assigning calls SetKey.
  class Cell {
   public:
    operator std::string() const { return row_.GetValue(key_); }
    Cell& operator=(const std::string& value) {
      row_.SetKey(key_, value);
      return *this;
    }

   private:
    friend class CSVDataObject;
    Cell(CSVDataObject& row, std::string key) : row_(row), key_(std::move(key)) {}
    CSVDataObject& row_;
    std::string key_;
  };

  CSVDataObject(std::string major, Attributes atrributeDic, std::vector<std::string> allKeys);

  const std::string& ID() const { return _major; }
  const std::vector<std::string>& AllKeys() const { return _allKeys; }

  std::string GetValue(const std::string& key) const;
  // Replaces an existing column's value; new columns cannot be added.
  void SetKey(const std::string& key, const std::string& value);
  std::string operator[](const std::string& key) const { return GetValue(key); }
  Cell operator[](const std::string& key) { return Cell(*this, key); }

  // Every header field followed by "-".
  std::string GetFormat() const;
  std::string ToString() const;

  // (column, value) pairs in column order.
  Attributes::const_iterator begin() const { return _atrributesDic.begin(); }
  Attributes::const_iterator end() const { return _atrributesDic.end(); }

  static std::string Signature(const std::vector<std::string>& keys);

 private:
  std::string _major;
  std::vector<std::string> _allKeys;
  Attributes _atrributesDic;
};

}  // namespace pelvora
