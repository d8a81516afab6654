# Writes the installer's raw data at build time: "setup.ini" (CR LF line
# ends) and a source file that builds it and the shipped files into the
# program as raw data 99, 100, 101, ... without gaps.
#   -DFILES=<paths joined by |> -DINI=<setup.ini to write> -DCPP=<source to write>
#   -DDEFAULTS=<key=value pairs of [DEFAULTS] joined by |>
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" files "${FILES}")
string(REPLACE "|" ";" defaults "${DEFAULTS}")

set(ini "[DEFAULTS]\r\n")
foreach(line IN LISTS defaults)
  string(APPEND ini "${line}\r\n")
endforeach()
list(LENGTH files count)
string(APPEND ini "\r\n[FILES]\r\nnumfiles=${count}\r\n")
set(names "")
set(i 0)
foreach(path IN LISTS files)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "setup: shipped file ${path} does not exist")
  endif()
  get_filename_component(name "${path}" NAME)
  if(name IN_LIST names)
    message(FATAL_ERROR "setup: two shipped files are named ${name}")
  endif()
  list(APPEND names "${name}")
  string(APPEND ini "filename${i}=${name}\r\n")
  math(EXPR i "${i} + 1")
endforeach()
file(WRITE "${INI}" "${ini}")

# The bytes are included by the assembler, so a change of a shipped file
# only rewrites this source (and so rebuilds its object).
set(asm "")
set(decls "")
set(table "")
set(id 99)
foreach(path IN LISTS INI files)
  string(REPLACE "\\" "\\\\" quoted "${path}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  set(sym "setup_rcdata_${id}")
  string(APPEND asm
    "    \".balign 16\\n\"\n"
    "    \".globl ${sym}\\n.hidden ${sym}\\n${sym}:\\n\"\n"
    "    \".incbin \\\"${quoted}\\\"\\n\"\n"
    "    \"${sym}_end:\\n.balign 8\\n.globl ${sym}_size\\n.hidden ${sym}_size\\n\"\n"
    "    \"${sym}_size: .quad ${sym}_end - ${sym}\\n\"\n")
  string(APPEND decls
    "extern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned char ${sym}[];\n"
    "extern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned long long ${sym}_size;\n")
  string(APPEND table "    {${id}, ${sym}, std::size_t(${sym}_size)},\n")
  math(EXPR id "${id} + 1")
endforeach()
math(EXPR entries "${id} - 99")

file(WRITE "${CPP}"
"// Written by setup/payload.cmake at build time: the installer's raw data.
#include \"setup/SetupResources.h\"

asm(\".pushsection .rodata.setup_rcdata, \\\"a\\\"\\n\"
${asm}    \".popsection\\n\");

${decls}
namespace tcr::setup {

const RawResource kSetupRawData[] = {
${table}};
const std::size_t kSetupRawDataCount = ${entries};

} // namespace tcr::setup
")
