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
  "LC_ALL=C.UTF-8"
  # Mesa's software rasteriser draws on the calling thread: no worker threads
  # alive at exit for the leak checker to stop (its tracer crashed once on
  # one of them under load); the pictures are the same.
  "LP_NUM_THREADS=0")

function(vk_teste nome)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  # A missing source is an error: a test left out quietly is a test that
  # can never fail.
  if(NOT T_SOURCES)
    message(FATAL_ERROR "vk_teste(${nome}): sem SOURCES")
  endif()
  foreach(fonte ${T_SOURCES})
    if(NOT IS_ABSOLUTE ${fonte})
      set(fonte ${CMAKE_CURRENT_SOURCE_DIR}/${fonte})
    endif()
    if(NOT EXISTS ${fonte})
      message(FATAL_ERROR "Teste ${nome}: falta o arquivo ${fonte}")
    endif()
  endforeach()
  add_executable(${nome} ${T_SOURCES})
  target_link_libraries(${nome} PRIVATE vkteste_main ${T_LIBS})
  target_compile_definitions(${nome} PRIVATE VK_FONTE_TESTES="${CMAKE_CURRENT_SOURCE_DIR}")
  if(T_DEPENDS)
    add_dependencies(${nome} ${T_DEPENDS})
  endif()
  if(VK_SANITIZE)
    add_test(NAME ${nome} COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/repete-falha-alheia-ao-sair.sh $<TARGET_FILE:${nome}>)
  else()
    add_test(NAME ${nome} COMMAND ${nome})
  endif()
  set_tests_properties(${nome} PROPERTIES ENVIRONMENT "${VK_TESTE_AMBIENTE}" TIMEOUT 600)
endfunction()

# The helper's own check: a small project that uses vk_teste configures with
# its source present and stops the configure when the source is missing.
if(NOT VK_TESTE_SONDA)
  set(vk_sonda ${CMAKE_CURRENT_BINARY_DIR}/vk_teste_sonda)
  file(WRITE ${vk_sonda}/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.21)\n"
    "project(sonda LANGUAGES CXX)\n"
    "foreach(alvo GTest::gtest GTest::gmock Qt6::Widgets Qt6::Test vkfontes)\n"
    "  add_library(\${alvo} INTERFACE IMPORTED)\n"
    "endforeach()\n"
    "set(VK_TESTE_SONDA ON)\n"
    "include(${CMAKE_CURRENT_LIST_FILE})\n"
    "vk_teste(sonda SOURCES \${FONTE})\n")
  foreach(caso presente faltando)
    set(fonte ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
    if(caso STREQUAL faltando)
      set(fonte ${CMAKE_CURRENT_LIST_DIR}/nao_existe.cpp)
    endif()
    add_test(NAME vk_teste_fonte_${caso}
      COMMAND ${CMAKE_COMMAND} -S ${vk_sonda} -B ${vk_sonda}/${caso} -G ${CMAKE_GENERATOR}
              -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} -DFONTE=${fonte})
  endforeach()
  set_tests_properties(vk_teste_fonte_faltando PROPERTIES WILL_FAIL TRUE)
endif()
