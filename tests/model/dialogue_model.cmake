# The independent model of the dialogue, for expectations that must not come
# from the program's own code: the tests and the fuzz targets both include
# this file, and the target is made once however many of them are built.
include_guard(GLOBAL)
add_library(qelini_dialogue_model STATIC ${CMAKE_CURRENT_LIST_DIR}/dialogue_model.cpp)
target_include_directories(qelini_dialogue_model PUBLIC ${CMAKE_CURRENT_LIST_DIR})
