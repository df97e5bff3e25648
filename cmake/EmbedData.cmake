# Writes OUT, a C++ source holding the text of every file in FILES (a ;-list) as the shipped copy
# of the game's data files: content::ContentFiles::Shipped(name) answers with it.
set(body "")
foreach(path ${FILES})
  get_filename_component(name ${path} NAME)
  file(READ ${path} text)
  string(FIND "${text}" ")gsdata\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${path} holds the raw string's end marker")
  endif()
  string(APPEND body "    {\"${name}\", R\"gsdata(${text})gsdata\"},\n")
endforeach()
file(WRITE ${OUT}.tmp "// Generated from data/*.json by cmake/EmbedData.cmake: the shipped copy of the data files.
#include <string_view>

namespace content {

struct ShippedFile {
    std::string_view name, text;
};
extern const ShippedFile kShippedFiles[];
extern const int kShippedFileCount;

const ShippedFile kShippedFiles[] = {
${body}};
const int kShippedFileCount = static_cast<int>(sizeof kShippedFiles / sizeof kShippedFiles[0]);

}  // namespace content
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
