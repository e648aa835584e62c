// argecho: joins its arguments into one line, records it between ">>>>" and "<<<<" in the file
// of unit 77 and echoes it on the console (in code page 866 under the Windows rules).
#pragma once

#include <string>
#include <vector>

namespace argecho {

// The whole run (args without the program's name); its exit status, always 0.
int ArgechoMain(const std::vector<std::string>& args);

}  // namespace argecho
