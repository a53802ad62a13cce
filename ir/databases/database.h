#ifndef ZAPLINE_IR_DATABASES_DATABASE_H_
#define ZAPLINE_IR_DATABASES_DATABASE_H_

#include <stdexcept>
#include <string>

namespace zapline::ir::databases {

// A database text that cannot be used; what() begins with "FILE:LINE: "
// where a line is to blame.
class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "FILE:LINE", a place in a database file as messages name it.
inline std::string FileLine(const std::string& file, int line) {
  return file + ":" + std::to_string(line);
}

// The DatabaseError "FILE:LINE: what".
inline DatabaseError LineError(const std::string& file, int line,
                               const std::string& what) {
  return DatabaseError(FileLine(file, line) + ": " + what);
}

// A file of remotes and their buttons, whatever its format.
class Database {
 public:
  virtual ~Database() = default;
  // The definition text of one press of `button` of `device` (a remote),
  // as ParseDefinition reads it. A press may differ from the one before
  // (toggle bits), so each call is one press. Throws DatabaseError that
  // says what is missing where.
  virtual std::string PressDefinition(const std::string& device,
                                      const std::string& button) = 0;
  // The file, as messages name it.
  virtual const std::string& File() const = 0;
};

}  // namespace zapline::ir::databases

#endif  // ZAPLINE_IR_DATABASES_DATABASE_H_
