# vk_teste(NAME SOURCES ... LIBS ...): one test executable for an area,
# using the shared test main, registered with CTest.
add_library(vkteste_main STATIC ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(vkteste_main PUBLIC GTest::gtest GTest::gmock Qt6::Widgets Qt6::Test vkfontes)
target_include_directories(vkteste_main PUBLIC ${CMAKE_CURRENT_LIST_DIR})

set(VK_TESTE_AMBIENTE
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
  "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
  "QT_FATAL_WARNINGS=0"
  "LC_ALL=C.UTF-8")

function(vk_teste nome)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  # Several people work in one tree: a test whose source is not written yet
  # is left out with a warning instead of breaking everyone's configure.
  foreach(fonte ${T_SOURCES})
    if(NOT IS_ABSOLUTE ${fonte})
      set(fonte ${CMAKE_CURRENT_SOURCE_DIR}/${fonte})
    endif()
    if(NOT EXISTS ${fonte})
      message(WARNING "Teste ${nome} ignorado: falta ${fonte}")
      return()
    endif()
  endforeach()
  add_executable(${nome} ${T_SOURCES})
  target_link_libraries(${nome} PRIVATE vkteste_main ${T_LIBS})
  target_compile_definitions(${nome} PRIVATE VK_FONTE_TESTES="${CMAKE_CURRENT_SOURCE_DIR}")
  if(T_DEPENDS)
    add_dependencies(${nome} ${T_DEPENDS})
  endif()
  add_test(NAME ${nome} COMMAND ${nome})
  set_tests_properties(${nome} PROPERTIES ENVIRONMENT "${VK_TESTE_AMBIENTE}" TIMEOUT 600)
endfunction()
