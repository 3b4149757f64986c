#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/CSVDataObject.h"

namespace pelvora {

// A small in-memory table of text cells read from comma-separated text, rows addressed by
// their first column. Refused edits leave the table as it was and write an error line.
class CSVTable {
 public:
  // What table[key] gives: reads like GetDataObject, assigning calls AddDataObject.
  class Entry {
   public:
    operator CSVDataObject*() const { return table_.GetDataObject(key_); }
    CSVDataObject* operator->() const { return table_.GetDataObject(key_); }
    Entry& operator=(const CSVDataObject& row) {
      table_.AddDataObject(key_, row);
      return *this;
    }

   private:
    friend class CSVTable;
    Entry(CSVTable& table, std::string key) : table_(table), key_(std::move(key)) {}
    CSVTable& table_;
    std::string key_;
  };

  // Rows in insertion order.
  class Iterator {
   public:
    using Inner = std::vector<std::unique_ptr<CSVDataObject>>::const_iterator;
    explicit Iterator(Inner it) : it_(it) {}
    const CSVDataObject& operator*() const { return **it_; }
    const CSVDataObject* operator->() const { return it_->get(); }
    Iterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator==(const Iterator& o) const { return it_ == o.it_; }

   private:
    Inner it_;
  };

  CSVTable(std::string tableName, std::vector<std::string> attributeKeys);
  CSVTable(CSVTable&&) = default;
  CSVTable& operator=(CSVTable&&) = default;

  // Parses comma-separated text (no quoting): line 0 is the header, every later line a row.
  // Nothing when the text has fewer than two lines.
  static std::optional<CSVTable> CreateTable(const std::string& tableName, std::string_view tableContent);

  const std::string& Name() const { return _name; }
  const std::vector<std::string>& AtrributeKeys() const { return _atrributeKeys; }
  size_t Count() const { return rows_.size(); }

  // The row, or null with an error line. Valid until that row is deleted.
  CSVDataObject* GetDataObject(const std::string& dataMajorKey);
  const CSVDataObject* GetDataObject(const std::string& dataMajorKey) const;
  Entry operator[](const std::string& key) { return Entry(*this, key); }
  const CSVDataObject* operator[](const std::string& key) const { return GetDataObject(key); }

  // Refuses a row whose own key differs, whose signature differs, or whose key exists.
  bool AddDataObject(const std::string& dataMajorKey, const CSVDataObject& value);
  void DeleteDataObject(const std::string& dataMajorKey);
  void DeleteAllDataObject();

  std::string GetFormat() const;
  // The table written back as comma-separated text, without a final line feed.
  std::string GetContent() const;
  std::string ToString() const;

  Iterator begin() const;
  Iterator end() const { return Iterator(rows_.end()); }

 private:
  const CSVDataObject* Find(const std::string& key) const;
  void Reindex();

  std::string _name;
  std::vector<std::string> _atrributeKeys;
  // _dataObjDic: rows in insertion order with an index by key.
  std::vector<std::unique_ptr<CSVDataObject>> rows_;
  std::map<std::string, size_t, std::less<>> index_;
};

}  // namespace pelvora
