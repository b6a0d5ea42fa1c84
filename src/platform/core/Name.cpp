#include "platform/core/Name.h"

#include <memory>
#include <mutex>
#include <set>

namespace pb {

namespace {

struct Table {
    std::mutex lock;
    std::set<std::string, std::less<>> texts;  // nodes stay put: Names point into them
    const std::string* empty = &*texts.insert(std::string()).first;
};

// Never destroyed: a Name read by the destructor of a static object (or of a
// thread's last objects) still points at its text.
Table& TheTable() {
    alignas(Table) static unsigned char storage[sizeof(Table)];
    static Table* table = std::construct_at(reinterpret_cast<Table*>(storage));
    return *table;
}

}  // namespace

Name::Name() : text_(TheTable().empty) {}

Name::Name(std::string_view text) {
    Table& table = TheTable();
    if (text.empty()) {
        text_ = table.empty;
        return;
    }
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.texts.find(text);
    if (it == table.texts.end()) {
        it = table.texts.emplace(text).first;
    }
    text_ = &*it;
}

}  // namespace pb
