# Every layer library includes through a root of its own in the build tree, holding symbolic
# links to exactly the source folders it may see. The spelling stays "core/X.h", but a layer
# that does not list core (or get it from a library it links) cannot include it.
#
#   pelvora_include_root(<target> FOLDERS platform [core ...] [WITHOUT platform/sdl ...])
#
# A folder named under WITHOUT is left out of its parent's link: the parent becomes a real
# folder of links to its other subfolders and headers (new ones show up at the next build,
# through the glob's CONFIGURE_DEPENDS).
function(pelvora_include_root target)
  cmake_parse_arguments(ARG "" "" "FOLDERS;WITHOUT" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  # Removes links only: the recursive removal does not follow them into the sources.
  file(REMOVE_RECURSE ${root})
  foreach(folder ${ARG_FOLDERS})
    set(left_out "")
    foreach(w ${ARG_WITHOUT})
      cmake_path(GET w PARENT_PATH parent)
      if(parent STREQUAL folder)
        cmake_path(GET w FILENAME name)
        list(APPEND left_out ${name})
      endif()
    endforeach()
    cmake_path(GET folder PARENT_PATH parent)
    file(MAKE_DIRECTORY ${root}/${parent})
    if(left_out)
      file(MAKE_DIRECTORY ${root}/${folder})
      file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/${folder}
           ${CMAKE_SOURCE_DIR}/${folder}/*)
      foreach(entry ${entries})
        set(path ${CMAKE_SOURCE_DIR}/${folder}/${entry})
        if(NOT entry IN_LIST left_out AND (IS_DIRECTORY ${path} OR entry MATCHES "\\.h$"))
          file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder}/${entry} ${root}/${folder}/${entry} SYMBOLIC)
        endif()
      endforeach()
    else()
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
