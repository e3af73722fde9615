# Checks the FFT library's file: its name carries SNV.DSP.64 and the version
# 1.0.0.1, it exports exactly the three FFT functions, and it carries its
# identification strings.
#   cmake -DLIBRARY=<path of libSNV.DSP.64.so.1.0.0.1> -DNM=<nm> -P CheckLibraryFile.cmake

get_filename_component(_name "${LIBRARY}" NAME)
if(NOT _name STREQUAL "libSNV.DSP.64.so.1.0.0.1")
  message(FATAL_ERROR "Library file is named '${_name}', expected libSNV.DSP.64.so.1.0.0.1")
endif()

execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
  OUTPUT_VARIABLE _nm RESULT_VARIABLE _rc ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "nm failed: ${_err}")
endif()
string(REPLACE "\n" ";" _lines "${_nm}")
set(_exported)
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) (.+)$")
    list(APPEND _exported "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
  endif()
endforeach()
list(SORT _exported)
set(_expected "T snvFFTFree" "T snvFFTFwdReal" "T snvFFTInitAlloc")
if(NOT _exported STREQUAL _expected)
  message(FATAL_ERROR "Exported symbols are '${_exported}', expected '${_expected}'")
endif()

file(STRINGS "${LIBRARY}" _info
  REGEX "^(FileDescription|FileVersion|ProductVersion|InternalName|OriginalFilename|ProductName)=")
list(REMOVE_DUPLICATES _info) # debug information may hold a second copy
set(_expected_info
  "FileDescription=DSP Library"
  "FileVersion=1.0.0.1"
  "ProductVersion=1.0.0.1"
  "InternalName=SNV.DSP"
  "OriginalFilename=SNV.DSP"
  "ProductName=SNV.DSP")
if(NOT _info STREQUAL _expected_info)
  message(FATAL_ERROR "Identification strings are '${_info}', expected '${_expected_info}'")
endif()
message(STATUS "${_name}: ${_exported}")
