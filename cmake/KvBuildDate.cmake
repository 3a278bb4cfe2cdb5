# Writes OUT, the source file of kCompileDate: the date the program's sources
# are from, "yyyy-mm-dd hh:mm", the same for every build of one commit.
# SOURCE_DATE_EPOCH (reproducible-build convention) wins, in UTC; else the
# commit's own date and time; else, outside a git checkout, a fixed text.
# Run with cmake -P at every build; OUT is rewritten only when it changes.
set(date "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP date "%Y-%m-%d %H:%M" UTC)
else()
  execute_process(
    COMMAND git -C "${SOURCE_DIR}" log -1 "--format=%cd" "--date=format:%Y-%m-%d %H:%M"
    OUTPUT_VARIABLE date
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET
    RESULT_VARIABLE failed)
  if(failed OR NOT date MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]$")
    set(date "0000-00-00 00:00")
  endif()
endif()
set(text "// Written by cmake/KvBuildDate.cmake at build time.\n#include \"core/globals.h\"\n\nconst QString kCompileDate = QStringLiteral(\"${date}\");\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
