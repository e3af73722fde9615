// The library's identification, kept in a section of its own so that it is
// part of the file yet exports no symbol:
//   readelf -p .snv.version libSNV.DSP.64.so

#ifndef SNV_DSP_VERSION
#error "SNV_DSP_VERSION must be defined by the build"
#endif

namespace {

[[gnu::used, gnu::section(".snv.version")]] const char versionInfo[] =
    "FileDescription=DSP Library\0"
    "FileVersion=" SNV_DSP_VERSION "\0"
    "ProductVersion=" SNV_DSP_VERSION "\0"
    "InternalName=SNV.DSP\0"
    "OriginalFilename=SNV.DSP\0"
    "ProductName=SNV.DSP\0";

} // namespace
