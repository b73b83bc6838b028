# Build-time settings: the environment table, market region, app identity and update endpoint are
# fixed when the program is built. The `local` preset points every environment at the devserver on
# loopback; the `release` preset must be given every deployment value.
set(KELO_PROFILE "local" CACHE STRING "Settings profile: local or release")
set_property(CACHE KELO_PROFILE PROPERTY STRINGS local release)

set(KELO_APP_NAME "Kelo" CACHE STRING "Product name")
set(KELO_APP_IDENTIFIER "com.corallane.kelo.desktop" CACHE STRING "Application identifier")
set(KELO_FRONTEND_VERSION "0.0.1" CACHE STRING "Interface version")
set(KELO_BUILD_NUMBER "150" CACHE STRING "Interface build number")
set(KELO_MARKET_REGION "cn" CACHE STRING "Market region: cn or overseas")

if(KELO_PROFILE STREQUAL "local")
  set(KELO_DEVSERVER_PORT "8787" CACHE STRING "Loopback port of the devserver that scripts/run starts")
  set(_local "http://127.0.0.1:${KELO_DEVSERVER_PORT}")
  set(KELO_API_ORIGIN_DEV "${_local}" CACHE STRING "API origin of the dev environment")
  set(KELO_API_ORIGIN_PROD "${_local}" CACHE STRING "API origin of the prod environment")
  set(KELO_UPDATE_ENDPOINT "${_local}/downloads/latest.json" CACHE STRING "Update manifest address")
  # The devserver's own test key: it signs the packages the devserver serves.
  set(KELO_UPDATE_PUBKEY "" CACHE STRING "minisign public key (Base64 of the public-key file)")
  set(KELO_INVITE_HOST "${_local}" CACHE STRING "Origin of invite links")
  set(KELO_LEGAL_HOST "${_local}" CACHE STRING "Origin of the legal pages")
elseif(KELO_PROFILE STREQUAL "release")
  foreach(var KELO_API_ORIGIN_DEV KELO_API_ORIGIN_PROD KELO_UPDATE_ENDPOINT KELO_UPDATE_PUBKEY
              KELO_INVITE_HOST KELO_LEGAL_HOST)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
      message(FATAL_ERROR "The release profile needs ${var}")
    endif()
  endforeach()
  foreach(var KELO_API_ORIGIN_DEV KELO_API_ORIGIN_PROD KELO_UPDATE_ENDPOINT)
    if(NOT "${${var}}" MATCHES "^https://")
      message(FATAL_ERROR "${var} must be an https address in a release build")
    endif()
  endforeach()
else()
  message(FATAL_ERROR "KELO_PROFILE must be local or release")
endif()

# The realtime socket lives on the API host: http -> ws, https -> wss, path /ws.
foreach(env DEV PROD)
  string(REGEX REPLACE "^http" "ws" KELO_WS_URL_${env} "${KELO_API_ORIGIN_${env}}")
  set(KELO_WS_URL_${env} "${KELO_WS_URL_${env}}/ws")
endforeach()

configure_file("${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in"
               "${CMAKE_BINARY_DIR}/generated/kelo/BuildSettings.h" @ONLY)
add_library(kelo_build_settings INTERFACE)
target_include_directories(kelo_build_settings INTERFACE "${CMAKE_BINARY_DIR}/generated")
