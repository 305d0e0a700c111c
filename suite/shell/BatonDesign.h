#pragma once
// Design steps of a script run: the user redesigns the voucher in the run-time designer of
// the format form the option form opened for design. Every step is a call of the designer's
// own operations, as a desktop front-end makes them.
#include <string>
#include <vector>

namespace nv {

// design: the option form's design button; pending messages run, so the layout is loaded.
void StartDesign();
// The design steps by name (select, move, resize, drop, label, inspect, delete, undo, redo,
// save, save-as, stop-design) with their arguments.
void RunDesignStep(const std::string& step, const std::vector<std::string>& args);
// Checks a design step's arguments while the script is read.
void CheckDesignStep(const std::string& step, const std::vector<std::string>& args);

}  // namespace nv
