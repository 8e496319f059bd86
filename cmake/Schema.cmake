# The template account set and the account-set list database are generated from schema/ with
# isql-fb and placed in bin/data; the default print templates are put into the account set.
# They are rebuilt whenever a schema file or the template seeder changes.
find_program(ISQL_FB NAMES isql-fb isql REQUIRED)
set(VN_DATA_DIR ${VN_RUNTIME_DIR}/data)
file(GLOB VN_SCHEMA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/schema/*.sql ${CMAKE_SOURCE_DIR}/schema/listdb/*.sql)
add_custom_command(
  OUTPUT ${VN_DATA_DIR}/vnSale.FDB ${VN_DATA_DIR}/MUTILDB.FDB
  COMMAND ${CMAKE_COMMAND} -E env ISQL_FB=${ISQL_FB}
          bash ${CMAKE_SOURCE_DIR}/schema/build-templates.sh ${CMAKE_SOURCE_DIR}/schema ${VN_DATA_DIR}
  COMMAND vn_report_templates ${VN_DATA_DIR}/vnSale.FDB
  DEPENDS ${VN_SCHEMA_FILES} ${CMAKE_SOURCE_DIR}/schema/build-templates.sh vn_report_templates
  COMMENT "Generating template databases"
  VERBATIM)
add_custom_target(vn_templates ALL DEPENDS ${VN_DATA_DIR}/vnSale.FDB ${VN_DATA_DIR}/MUTILDB.FDB)
