# updraft_forbid_links(<target> <regex>): fails the configure step when <target> reaches a
# library whose name matches <regex>, directly or through any library it links (the whole
# link closure, PUBLIC, PRIVATE and INTERFACE alike). Keeps back ends peers: e.g. the headless
# back end links no SDL. The check runs once every target of the tree is defined.

# Appends to `out` the link items of `item` and of everything it reaches.
function(_updraft_link_closure item out)
  set(seen ${${out}})
  set(todo ${item})
  while(todo)
    list(POP_FRONT todo current)
    # $<LINK_ONLY:x> is how a static library's private links appear to its users.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" current "${current}")
    if(current STREQUAL "" OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(TARGET ${current})
      get_target_property(aliased ${current} ALIASED_TARGET)
      if(aliased)
        list(APPEND todo ${aliased})
      endif()
      foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(links ${current} ${property})
        if(links)
          list(APPEND todo ${links})
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_updraft_check_forbidden_links target regex)
  set(closure "")
  _updraft_link_closure(${target} closure)
  list(REMOVE_ITEM closure ${target})
  foreach(item ${closure})
    if(item MATCHES "${regex}")
      message(FATAL_ERROR "${target} must not link anything matching '${regex}', but reaches "
                          "'${item}' (its link closure: ${closure})")
    endif()
  endforeach()
endfunction()

function(updraft_forbid_links target regex)
  # A deferred call reads its arguments when it runs: bake the values in now.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\"
    CALL _updraft_check_forbidden_links \"${target}\" \"${regex}\")")
endfunction()
