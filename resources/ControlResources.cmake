# The control's built-in resource bundle: the layout catalogue, the default
# style sheet, the branding data, the six images and the icon set, compiled
# into the control with Qt's resource compiler.
#
# The pictures are vector drawings rendered to PNG at build time, in one run
# of kov-resource-render for the whole bundle: the icons named by
# icons/icon-map.tsv (Breeze theme files or our own drawings) and the other
# pictures named by pictures.tsv. The run repeats only when a table, a
# drawing or the renderer changes.

find_package(Qt5 5.15 REQUIRED COMPONENTS Gui Svg)

set(KOV_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(KOV_ICON_THEME_DIR /usr/share/icons CACHE PATH
    "Folder holding the Breeze icon themes (Debian's breeze-icon-theme)")

if(NOT EXISTS ${KOV_ICON_THEME_DIR}/breeze/index.theme)
  message(FATAL_ERROR "The Breeze icon theme is missing from ${KOV_ICON_THEME_DIR}: "
                      "install breeze-icon-theme (scripts/deps).")
endif()

# The renderer is a build tool: it stays out of the application folder.
add_executable(kov-resource-render ${KOV_RESOURCE_DIR}/renderer/main.cpp)
target_link_libraries(kov-resource-render PRIVATE Qt5::Gui Qt5::Svg)
set_target_properties(kov-resource-render PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# _kov_read_table(<file> <columns> <out>): the table's rows as a list of
# "|"-joined fields; blank lines and lines starting with # are skipped.
function(_kov_read_table file columns out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines ENCODING UTF-8)
  set(rows)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    string(REPLACE "\t" ";" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL columns)
      message(FATAL_ERROR "${file}: ${columns} tab-separated columns expected: ${line}")
    endif()
    string(REPLACE ";" "|" row "${fields}")
    list(APPEND rows "${row}")
  endforeach()
  set(${out} ${rows} PARENT_SCOPE)
endfunction()

# kov_add_control_resources(<target>): renders the pictures, compiles the
# bundle and adds it to the target. The compiled bundle registers itself when
# the library loads; registerControlResources() registers it again for the
# root (a second registration is ignored by Qt).
function(kov_add_control_resources target)
  set(src ${KOV_RESOURCE_DIR})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/resources)
  set(png_attributes "compression-algorithm=\"none\"")
  set(text_attributes "compression-algorithm=\"zlib\" threshold=\"0\"")

  set(jobs "")
  set(qrc "")
  set(pictures)
  set(drawings)
  set(names)

  _kov_read_table(${src}/icons/icon-map.tsv 5 icons)
  foreach(row IN LISTS icons)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 name)
    list(GET row 1 drawing)
    list(GET row 2 size)
    list(GET row 3 rotation)
    list(GET row 4 tint)
    if(NOT name MATCHES "^[a-z0-9_]+$" OR name IN_LIST names)
      message(FATAL_ERROR "icon-map.tsv: bad or repeated icon name \"${name}\"")
    endif()
    list(APPEND names ${name})
    if(drawing MATCHES "^own/")
      set(drawing ${src}/icons/${drawing})
    else()
      set(drawing ${KOV_ICON_THEME_DIR}/${drawing})
    endif()
    if(NOT EXISTS ${drawing})
      message(FATAL_ERROR "icon-map.tsv: the drawing of \"${name}\" is missing: ${drawing}")
    endif()
    set(png ${out}/icons/${name}.png)
    string(APPEND jobs "${png}\t${drawing}\t${size}\t${size}\t${rotation}\t${tint}\n")
    string(APPEND qrc "  <file alias=\"icons/${name}.png\" ${png_attributes}>${png}</file>\n")
    list(APPEND pictures ${png})
    list(APPEND drawings ${drawing})
  endforeach()

  _kov_read_table(${src}/pictures.tsv 4 others)
  foreach(row IN LISTS others)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 path)
    list(GET row 1 drawing)
    list(GET row 2 width)
    list(GET row 3 height)
    set(drawing ${src}/${drawing})
    if(NOT EXISTS ${drawing})
      message(FATAL_ERROR "pictures.tsv: the drawing of \"${path}\" is missing: ${drawing}")
    endif()
    set(png ${out}/${path})
    string(APPEND jobs "${png}\t${drawing}\t${width}\t${height}\t0\t-\n")
    string(APPEND qrc "  <file alias=\"${path}\" ${png_attributes}>${png}</file>\n")
    list(APPEND pictures ${png})
    list(APPEND drawings ${drawing})
  endforeach()
  list(REMOVE_DUPLICATES drawings)

  # Text files shrink well and are stored compressed with zlib.
  set(texts
    data/default_layouts.xml
    data/default_style.qss
    icons/dealer/dealer.xml=dealer/dealer.xml)
  set(text_files)
  foreach(entry IN LISTS texts)
    if(entry MATCHES "^(.*)=(.*)$")
      set(path ${CMAKE_MATCH_1})
      set(file ${src}/${CMAKE_MATCH_2})
    else()
      set(path ${entry})
      set(file ${src}/${entry})
    endif()
    string(APPEND qrc "  <file alias=\"${path}\" ${text_attributes}>${file}</file>\n")
    list(APPEND text_files ${file})
  endforeach()

  # Written only when their contents change, so an unchanged bundle is not
  # rendered or compiled again.
  file(CONFIGURE OUTPUT ${out}/render-jobs.tsv CONTENT "${jobs}" @ONLY)
  file(CONFIGURE OUTPUT ${out}/kovcontrol.qrc
       CONTENT "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n${qrc}</qresource>\n</RCC>\n"
       @ONLY)

  # The renderer needs no display; leak reports of a sanitizer build have no
  # place in the build's own steps.
  add_custom_command(
    OUTPUT ${pictures}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:kov-resource-render> ${out}/render-jobs.tsv
    DEPENDS kov-resource-render ${out}/render-jobs.tsv ${drawings}
    COMMENT "Rendering the control's icons and pictures"
    VERBATIM)

  set(bundle ${out}/qrc_kovcontrol.cpp)
  add_custom_command(
    OUTPUT ${bundle}
    COMMAND Qt5::rcc --name kovcontrol --format-version 1 --compress-algo zlib
            --output ${bundle} ${out}/kovcontrol.qrc
    DEPENDS ${out}/kovcontrol.qrc ${pictures} ${text_files}
    COMMENT "Compiling the control's resource bundle"
    VERBATIM)
  # Generated code, and mostly data: it stays out of unity batches, so an edit
  # of a source beside it never compiles the pictures again.
  set_source_files_properties(${bundle} PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${target} PRIVATE ${bundle})
endfunction()
