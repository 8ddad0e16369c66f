# Checks the modules' layers: a module's sources include only its own
# headers, those of the modules below it and the public header.
#   cmake -DSOURCE_DIR=<source tree> -P module_layers.cmake
# Bottom up; a module may use those before it in the list.
set(layers base rouge language splitter english_stemmer portuguese_stemmer summarizer centroid api frontend classic
    programs)
# Modules of one layer that do not use each other.
set(apart_splitter english_stemmer portuguese_stemmer)
set(apart_english_stemmer splitter portuguese_stemmer)
set(apart_portuguese_stemmer splitter english_stemmer)
set(apart_summarizer splitter rouge)
set(apart_centroid splitter rouge)
# The front end is a client of the public interface alone (and of base),
# and of the summary walk that writes its formats; the classic programs'
# runs and the mains sit beside it.
set(apart_frontend rouge language splitter english_stemmer portuguese_stemmer summarizer centroid api classic)
# Headers of modules apart that a module may include all the same.
set(frontend_headers api/summary_walk.h)
set(apart_classic frontend api)
# The modules that include the public header.
set(public_users api frontend programs)

set(failures "")
set(below "")
foreach(module ${layers})
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${module}/*.h ${SOURCE_DIR}/${module}/*.cc)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^#include \"")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
      string(REGEX REPLACE "/.*" "" folder "${header}")
      list(FIND ${module}_headers "${header}" listed)
      if(header STREQUAL "kernova/kernova.hpp")
        list(FIND public_users ${module} at)
        if(at GREATER_EQUAL 0)
          set(allowed ON)
        else()
          set(allowed OFF)
        endif()
      elseif(folder STREQUAL module)
        set(allowed ON)
      elseif(listed GREATER_EQUAL 0)
        set(allowed ON)
      else()
        list(FIND below ${folder} at)
        list(FIND apart_${module} ${folder} apart)
        if(at GREATER_EQUAL 0 AND apart LESS 0)
          set(allowed ON)
        else()
          set(allowed OFF)
        endif()
      endif()
      if(NOT allowed)
        file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
        string(APPEND failures "  ${name} includes ${header}\n")
      endif()
    endforeach()
  endforeach()
  list(APPEND below ${module})
endforeach()
if(failures)
  message(FATAL_ERROR "includes against the module layers:\n${failures}")
endif()
