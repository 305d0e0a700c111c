#pragma once
// The interaction service's desktop side: each dialog the program asks for opens as a
// window; what the user did is the answer, and every dialog still goes to the journal.
namespace nv::desktop {

void InstallDialogs();

}  // namespace nv::desktop
