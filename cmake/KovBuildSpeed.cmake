# What makes the build fast, in one place for every target. None of it
# changes what is built: each switch can be turned off for a comparison.
include_guard(GLOBAL)
include(CheckLinkerFlag)

option(KOV_SPLIT_DWARF "Keep debug information out of the linker's way (-gsplit-dwarf)" ON)

# The faster of the linkers Debian has (scripts/deps installs mold); the
# system's default linker where neither is there.
if(NOT DEFINED KOV_LINKER)
  set(KOV_LINKER "")
  foreach(candidate mold lld)
    check_linker_flag(CXX "-fuse-ld=${candidate}" KOV_HAS_LINKER_${candidate})
    if(KOV_HAS_LINKER_${candidate})
      set(KOV_LINKER ${candidate})
      break()
    endif()
  endforeach()
  set(KOV_LINKER "${KOV_LINKER}" CACHE STRING "Linker passed as -fuse-ld (empty: the default)")
endif()
if(KOV_LINKER)
  add_link_options(-fuse-ld=${KOV_LINKER})
endif()

# Debug information stays in .dwo files beside the objects, so the linker
# neither reads nor copies it.
if(KOV_SPLIT_DWARF)
  add_compile_options(-gsplit-dwarf)
endif()

# Unity builds: each target's sources are compiled in batches, one
# translation unit per batch, so the Qt, Boost and GoogleTest headers are
# parsed once per batch instead of once per file. File-local names therefore
# carry their file's name; the few files that cannot share a batch say so
# with SKIP_UNITY_BUILD_INCLUSION beside their target. Batches of sixteen
# take a fifth less compiler time than batches of eight (our own headers are
# parsed less often too) and stay near 1 GiB per compiler.
option(KOV_UNITY_BUILD "Compile each target's sources in batches" ON)
set(KOV_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch")
if(KOV_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${KOV_UNITY_BATCH_SIZE})
  # In a batch every source is an included file, so GCC gives its warning for
  # headers to each class that uses a type of an anonymous namespace (test
  # fixtures, mostly); each such class stays inside its own source anyway.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-subobject-linkage)
  endif()
endif()
