#ifndef ZAPLINE_IR_DATABASES_LOAD_DATABASE_H_
#define ZAPLINE_IR_DATABASES_LOAD_DATABASE_H_

// The signal database formats: our own ([Device] headings and definition
// texts, signal_database.h), the kernel's keymaps (keymap.h) and LIRC
// remote files (lircd_conf.h, with the remote model lircd_remote.h and
// LIRC's way of sending in lircd_encoder.h), each a Database (database.h).
// This room may use the signal (ir/) and the protocol encoders
// (ir/protocols/); the transmitters know nothing of it. Its door is this
// header: one function that reads a file of any of the formats, told
// apart by database_format.h.

#include <memory>
#include <string>

#include "ir/databases/database.h"
#include "ir/databases/files.h"

namespace zapline::ir::databases {

// Loads the database at `path`, its format told by its content, not its
// name: a kernel keymap has [[protocols]], a LIRC remote file
// "begin remote", our own format [Device] headings. The file is read
// whole when it is loaded, and never again (files.h). Throws
// DatabaseError.
std::unique_ptr<Database> LoadDatabase(const std::string& path,
                                       Files& files = Files::System());
std::unique_ptr<Database> ParseDatabase(std::string text,
                                        const std::string& file);

}  // namespace zapline::ir::databases

#endif  // ZAPLINE_IR_DATABASES_LOAD_DATABASE_H_
