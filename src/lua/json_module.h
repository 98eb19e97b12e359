#pragma once
// The scripts' JSON module, "cjson" and "cjson.safe": the functions and options game scripts
// call (encode, decode, new, null, encode_sparse_array, encode_max_depth, decode_max_depth,
// encode_number_precision, encode_invalid_numbers, decode_invalid_numbers,
// encode_keep_buffer), with two differences that matter to a game's server traffic:
//   - integers stay integers: "[3]" decodes to the integer 3 (not 3.0), and an integer is
//     written with all its digits (an id of 15 digits is not rounded to 14);
//   - decode reads the whole text as the JSON standard does: hex and "+" numbers, leading
//     zeros, "2.", raw control characters in strings and text after the value (a NUL byte
//     included) are refused; NaN and Infinity only with decode_invalid_numbers(true).
// "cjson.safe" returns nil and the message where "cjson" raises an error.
#include "lua/compat.h"

namespace lua {

int OpenJson(lua_State* L);
int OpenJsonSafe(lua_State* L);

}  // namespace lua
