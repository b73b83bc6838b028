# How targets of ours are made, and the quick-build configuration that scripts/run uses.
#
# KELO_QUICK_BUILD (the `run` preset) builds the client and the devserver for a first run on a fresh
# machine: sources compiled in unity batches, QML compiled by the engine when a screen first loads (Qt
# keeps it in its disk cache) instead of ahead of time, and no moc pass over the helper targets Qt
# generates around each QML module. The other presets compile every file on its own, QML ahead of
# time, as CI and the benchmarks need.
option(KELO_QUICK_BUILD "Quick build for a first run: unity batches, QML compiled at load time" OFF)
set(KELO_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch in a quick build")

if(KELO_QUICK_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${KELO_UNITY_BATCH_SIZE})
endif()

# kelo_add_qml_module(target <qt_add_qml_module arguments>): every QML module of ours is made here.
function(kelo_add_qml_module target)
  set(_cachegen)
  if(KELO_QUICK_BUILD)
    set(_cachegen NO_CACHEGEN)
  endif()
  qt_add_qml_module(${target} ${ARGN} ${_cachegen})
  set_property(TARGET ${target} PROPERTY KELO_QML_MODULE TRUE)
endfunction()

function(_kelo_collect_targets dir out_var)
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    _kelo_collect_targets("${_sub}" _sub_targets)
    list(APPEND _targets ${_sub_targets})
  endforeach()
  set(${out_var} ${_targets} PARENT_SCOPE)
endfunction()

# True when automoc would find nothing in target: Qt's static plugin initialisers, and the resource
# and QML cache libraries whose every source is generated with SKIP_AUTOGEN.
function(_kelo_nothing_to_moc target out_var)
  set(${out_var} FALSE PARENT_SCOPE)
  get_target_property(_plugin_init ${target} _is_qt_plugin_init_target)
  if(_plugin_init)
    set(${out_var} TRUE PARENT_SCOPE)
    return()
  endif()
  get_target_property(_type ${target} TYPE)
  if(NOT _type STREQUAL "OBJECT_LIBRARY")
    return()
  endif()
  get_target_property(_sources ${target} SOURCES)
  if(NOT _sources)
    return()
  endif()
  foreach(_source IN LISTS _sources)
    get_source_file_property(_skip "${_source}" TARGET_DIRECTORY ${target} SKIP_AUTOGEN)
    if(NOT _skip)
      return()
    endif()
  endforeach()
  set(${out_var} TRUE PARENT_SCOPE)
endfunction()

# kelo_finish_targets(): called once every folder is added. Refuses a QML module made without
# kelo_add_qml_module (it would ignore the quick build), and in a quick build turns automoc off where
# it has nothing to do.
function(kelo_finish_targets)
  _kelo_collect_targets("${PROJECT_SOURCE_DIR}" _targets)
  foreach(_target IN LISTS _targets)
    get_target_property(_uri ${_target} QT_QML_MODULE_URI)
    get_target_property(_ours ${_target} KELO_QML_MODULE)
    if(_uri AND NOT _ours)
      message(FATAL_ERROR "QML module ${_uri} (${_target}): make it with kelo_add_qml_module")
    endif()
    if(KELO_QUICK_BUILD)
      get_target_property(_automoc ${_target} AUTOMOC)
      if(_automoc)
        _kelo_nothing_to_moc(${_target} _nothing)
        if(_nothing)
          set_target_properties(${_target} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
        endif()
      endif()
    endif()
  endforeach()
endfunction()
