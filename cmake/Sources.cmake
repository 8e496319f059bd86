# Core library: no widgets. Platform layers without widgets, money and text routines,
# settings, the data module and every business operation.
add_library(vncore STATIC
  src/common/Money.h src/common/Money.cpp
  src/common/Common.h src/common/Common.cpp
  src/common/ImCode.h src/common/ImCode.cpp
  src/common/Prompter.h src/common/Prompter.cpp
  src/platform/ini/IniFile.h src/platform/ini/IniFile.cpp
  src/platform/sql/FieldNames.h src/platform/sql/FieldNames.cpp
  src/platform/linenet/LineClient.h src/platform/linenet/LineClient.cpp
  src/platform/sheet/XlsWriter.h src/platform/sheet/XlsWriter.cpp
  src/platform/sheet/XlsReader.h src/platform/sheet/XlsReader.cpp
  src/platform/sql/SqlError.h
  src/platform/sql/SqlText.h src/platform/sql/SqlText.cpp
  src/platform/sql/Transaction.h src/platform/sql/Transaction.cpp
  src/platform/sql/Dataset.h src/platform/sql/Dataset.cpp
  src/store/AppState.h src/store/AppState.cpp
  src/store/SysSettings.h src/store/SysSettings.cpp
  src/store/UnitDm.h src/store/UnitDm.cpp
  src/store/ProductSearch.h src/store/ProductSearch.cpp
  src/store/AccountSets.h src/store/AccountSets.cpp
  src/store/Company.h src/store/Company.cpp
  src/masterdata/MasterDataOps.h src/masterdata/MasterDataOps.cpp
  src/platform/grid/GridColumns.h
  src/shell/SingleInstance.h src/shell/SingleInstance.cpp
  src/shell/Security.h src/shell/Security.cpp
)
target_include_directories(vncore PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vncore PUBLIC Qt6::Core Qt6::Sql Qt6::Network
                      PRIVATE ZLIB::ZLIB ICU::uc ICU::i18n PkgConfig::FREEXL)

# UI library: windows, dialogs, grids, preview and designer.
add_library(vnui STATIC
  src/common/Unit_MsgDialog.h src/common/Unit_MsgDialog.cpp
  src/common/Unit_Process.h src/common/Unit_Process.cpp
  src/common/UnitBaseForm.h src/common/UnitBaseForm.cpp
  src/common/WidgetPrompter.h src/common/WidgetPrompter.cpp
  src/platform/grid/DataGrid.h src/platform/grid/DataGrid.cpp
  src/common/GridExport.h src/common/GridExport.cpp
  src/common/Inputs.h src/common/Inputs.cpp
  src/common/KeywordBox.h src/common/KeywordBox.cpp
  src/masterdata/UnitBaseManagerForm.h src/masterdata/UnitBaseManagerForm.cpp
  src/masterdata/UnitBaseBaseInfoManagerForm.h src/masterdata/UnitBaseBaseInfoManagerForm.cpp
  src/masterdata/UnitBaseBaseInfoLeftManager.h src/masterdata/UnitBaseBaseInfoLeftManager.cpp
  src/masterdata/UnitBaseInputForm.h src/masterdata/UnitBaseInputForm.cpp
  src/masterdata/Unit_SetColVisible.h src/masterdata/Unit_SetColVisible.cpp
  src/masterdata/ClassTree.h src/masterdata/ClassTree.cpp
  src/masterdata/Unit_ClassSelect.h src/masterdata/Unit_ClassSelect.cpp
  src/masterdata/Unit_KgPinPaiColor.h src/masterdata/Unit_KgPinPaiColor.cpp
  src/masterdata/MasterDataCommands.h src/masterdata/MasterDataCommands.cpp
  src/masterdata/Unit_ZlCkInfo.h src/masterdata/Unit_ZlCkInfo.cpp
  src/masterdata/Unit_ZlEmployee.h src/masterdata/Unit_ZlEmployee.cpp
  src/masterdata/Unit_ZlCustom.h src/masterdata/Unit_ZlCustom.cpp
  src/masterdata/Unit_ZlSp.h src/masterdata/Unit_ZlSp.cpp
  src/masterdata/Unit_SelectEmp.h src/masterdata/Unit_SelectEmp.cpp
  src/masterdata/Unit_SelectSp.h src/masterdata/Unit_SelectSp.cpp
  src/masterdata/Unit_QueryPrice.h src/masterdata/Unit_QueryPrice.cpp
  src/masterdata/Unit_SelectDBill.h src/masterdata/Unit_SelectDBill.cpp
  src/shell/StartUp.h src/shell/StartUp.cpp
  src/store/Unit_SelectDB.h src/store/Unit_SelectDB.cpp
  src/shell/UnitLogin.h src/shell/UnitLogin.cpp
  src/shell/UnitMain.h src/shell/UnitMain.cpp
  src/shell/UnitUI.h src/shell/UnitUI.cpp
  src/store/Unit_SysSet.h src/store/Unit_SysSet.cpp
  src/bills/Unit_ShowStockWarning.h src/bills/Unit_ShowStockWarning.cpp
  src/store/Unit_NetConfig.h src/store/Unit_NetConfig.cpp
)
target_link_libraries(vnui PUBLIC vncore Qt6::Widgets Qt6::Gui Qt6::PrintSupport)
