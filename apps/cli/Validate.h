#pragma once
// `pullback validate`: builds every scene with its templates, starts nothing,
// and reports each mistake as "file: /json/pointer: message".

#include <ostream>
#include <string>

namespace pb::cli {

// 0: all scenes load; 1: mistakes, printed on `out`; 2: no such content directory.
int ValidateContent(const std::string& contentDir, std::ostream& out, std::ostream& err);

}  // namespace pb::cli
