#pragma once
// FreeType is loaded when the first font is opened, not when the program starts: a run that
// draws no text (a packer, a script, a hash) then loads neither it nor the PNG and Brotli
// libraries it brings. The program calls FreeType as declared in its headers;
// freetype_on_demand.cpp defines the functions it uses, forwarding each call to the library
// once it is loaded, and standing in with an error code when it cannot be.
#include <string>

namespace engine {

// Why FreeType could not be loaded (loading it if it was not); empty when it was.
const std::string& FreeTypeLoadError();

}  // namespace engine
