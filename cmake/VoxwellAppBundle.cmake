# The stand-in app as a bundle in the build tree, laid out as the helper expects to find it:
#   <VOXWELL_APP_NAME>.app/Contents/Info.plist
#   <VOXWELL_APP_NAME>.app/Contents/MacOS/voxwell-app
#   <VOXWELL_APP_NAME>.app/Contents/Helpers/voxwell-mcp
# Built with `all`; the end-to-end tests depend on it.
if(TARGET voxwell-app)
  set(VOXWELL_APP_BUNDLE_DIR ${CMAKE_BINARY_DIR}/${VOXWELL_APP_NAME}.app)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/Info.plist.in ${VOXWELL_APP_BUNDLE_DIR}/Contents/Info.plist @ONLY)
  add_custom_target(voxwell_app_bundle ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VOXWELL_APP_BUNDLE_DIR}/Contents/MacOS
            ${VOXWELL_APP_BUNDLE_DIR}/Contents/Helpers
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:voxwell-app>
            ${VOXWELL_APP_BUNDLE_DIR}/Contents/MacOS/voxwell-app
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:voxwell-mcp>
            ${VOXWELL_APP_BUNDLE_DIR}/Contents/Helpers/voxwell-mcp
    DEPENDS voxwell-app voxwell-mcp
    COMMENT "Laying out ${VOXWELL_APP_NAME}.app"
    VERBATIM)
  if(TARGET test_e2e)
    add_dependencies(test_e2e voxwell_app_bundle)
    target_compile_definitions(test_e2e PRIVATE VOXWELL_APP_BUNDLE="${VOXWELL_APP_BUNDLE_DIR}")
  endif()
endif()
