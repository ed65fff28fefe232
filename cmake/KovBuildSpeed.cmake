# What makes the build fast, in one place for every target. None of it
# changes what is built: each switch can be turned off for a comparison.
include_guard(GLOBAL)
include(CheckLinkerFlag)

option(KOV_UNITY_BUILD "Compile the sources of each target in batches (unity build)" OFF)
option(KOV_PRECOMPILED_HEADERS "Precompile the heavy headers every target includes" ON)
set(KOV_UNITY_BATCH_SIZE 8 CACHE STRING "Sources compiled together in one unity batch")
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

if(KOV_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${KOV_UNITY_BATCH_SIZE})
endif()

# Sources left out of the unity batches: their file-local names clash with
# those of other sources of the same target. Paths from the project's root.
set(KOV_UNITY_SKIP
)

# Called once at the end of the top-level list file, when every target is
# known: a source's properties belong to the folder that made its target.
function(kov_finish_build_speed)
  if(NOT KOV_UNITY_BUILD OR NOT KOV_UNITY_SKIP)
    return()
  endif()
  set(folders ${PROJECT_SOURCE_DIR})
  set(pending ${PROJECT_SOURCE_DIR})
  while(pending)
    list(POP_FRONT pending folder)
    get_property(subs DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subs})
    list(APPEND pending ${subs})
  endwhile()
  list(TRANSFORM KOV_UNITY_SKIP PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE files)
  set_source_files_properties(${files} DIRECTORY ${folders} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
