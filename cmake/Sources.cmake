# Core library: no widgets. Platform layers without widgets, money and text routines,
# settings, the data module and every business operation.
add_library(vncore STATIC
  src/core/base/Money.h src/core/base/Money.cpp
  src/core/base/Common.h src/core/base/Common.cpp
  src/core/base/ImCode.h src/core/base/ImCode.cpp
  src/core/base/Prompter.h src/core/base/Prompter.cpp
  src/core/base/IniFile.h src/core/base/IniFile.cpp
  src/core/sql/Connection.h src/core/sql/Connection.cpp
  src/core/sql/FieldNames.h src/core/sql/FieldNames.cpp
  src/core/base/LineClient.h src/core/base/LineClient.cpp
  src/core/base/XlsWriter.h src/core/base/XlsWriter.cpp
  src/core/base/XlsReader.h src/core/base/XlsReader.cpp src/core/base/XlsxReader.cpp src/core/base/XlsFormulaResults.cpp
  src/core/sql/SqlError.h
  src/core/sql/SqlText.h src/core/sql/SqlText.cpp
  src/core/sql/Transaction.h src/core/sql/Transaction.cpp
  src/core/sql/Dataset.h src/core/sql/Dataset.cpp
  src/core/sql/NativeFirebird.h src/core/sql/NativeFirebird.cpp
  src/core/store/AppState.h src/core/store/AppState.cpp
  src/core/store/SysSettings.h src/core/store/SysSettings.cpp
  src/core/store/UnitDm.h src/core/store/UnitDm.cpp
  src/core/store/ProductSearch.h src/core/store/ProductSearch.cpp
  src/core/store/AccountSets.h src/core/store/AccountSets.cpp
  src/core/store/Company.h src/core/store/Company.cpp
  src/core/store/DemoAccountSet.h src/core/store/DemoAccountSet.cpp
  src/core/store/LiveEvents.h src/core/store/LiveEvents.cpp
  src/core/masterdata/MasterDataOps.h src/core/masterdata/MasterDataOps.cpp
  src/core/masterdata/MasterRecords.h src/core/masterdata/MasterRecords.cpp
  src/core/masterdata/ClassOps.h src/core/masterdata/ClassOps.cpp
  src/core/masterdata/MasterImport.h src/core/masterdata/MasterImport.cpp
  src/core/masterdata/BarcodeLabels.h src/core/masterdata/BarcodeLabels.cpp
  src/core/bills/BillQueries.h src/core/bills/BillQueries.cpp
  src/core/bills/StockPosting.h src/core/bills/StockPosting.cpp
  src/core/bills/BillOps.h src/core/bills/BillOps.cpp
  src/core/bills/BillSession.h src/core/bills/BillSession.cpp
  src/core/bills/BillLinesModel.h src/core/bills/BillLinesModel.cpp
  src/core/bills/BillDefaults.h src/core/bills/BillDefaults.cpp
  src/core/bills/BillList.h src/core/bills/BillList.cpp
  src/core/base/SearchField.h
  src/core/reports/Conditions.h src/core/reports/Conditions.cpp
  src/core/reports/ReportStore.h src/core/reports/ReportStore.cpp
  src/core/reports/ReportDef.h src/core/reports/ReportDef.cpp
  src/core/reports/StockReports.h src/core/reports/StockReports.cpp src/core/reports/BillReports.h src/core/reports/BillReports.cpp src/core/reports/SaleReports.h src/core/reports/SaleReports.cpp src/core/reports/Glance.h src/core/reports/Glance.cpp
  src/core/maintenance/Maintenance.h src/core/maintenance/Maintenance.cpp
  src/core/maintenance/Backup.h src/core/maintenance/Backup.cpp
  src/core/sql/GridColumns.h
  src/core/system/SingleInstance.h src/core/system/SingleInstance.cpp
  src/core/system/Commands.h src/core/system/Commands.cpp
  src/core/system/TerminationSignals.h src/core/system/TerminationSignals.cpp
  src/core/system/RuntimeFolder.h src/core/system/RuntimeFolder.cpp
  src/core/system/Utf8Locale.h src/core/system/Utf8Locale.cpp
  src/core/security/Security.h src/core/security/Security.cpp
  src/core/security/Rights.h src/core/security/Rights.cpp
  src/core/security/Operators.h src/core/security/Operators.cpp
)
target_include_directories(vncore PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(vncore PRIVATE ${FBCLIENT_INCLUDE_DIR})
target_link_libraries(vncore PUBLIC Qt6::Core Qt6::Sql Qt6::Network
                      PRIVATE ZLIB::ZLIB ICU::uc ICU::i18n PkgConfig::FREEXL QuaZip::QuaZip ${FBCLIENT_LIBRARY})

# Print engine: templates, layout into pages of primitives, painting, barcodes. Knows nothing
# of the data module; data comes in through Report::DataSource.
add_library(vnprint STATIC
  src/print/ReportTemplate.h src/print/ReportTemplate.cpp
  src/print/ReportEngine.h src/print/ReportEngine.cpp
  src/print/ReportRender.cpp
  src/print/DefaultTemplates.h src/print/DefaultTemplates.cpp
)
target_include_directories(vnprint PUBLIC ${CMAKE_SOURCE_DIR}/src PRIVATE ${ZINT_INCLUDE_DIR})
target_link_libraries(vnprint PUBLIC Qt6::Gui Qt6::Qml PRIVATE ${ZINT_LIBRARY})

# UI library: windows, dialogs, grids, preview and designer.
add_library(vnui STATIC
  src/ui/widgets/GridLayout.h src/ui/widgets/GridLayout.cpp
  src/ui/widgets/ListParts.h src/ui/widgets/ListParts.cpp
  src/ui/widgets/Icons.h src/ui/widgets/Icons.cpp
  src/ui/widgets/LiveRefresh.h src/ui/widgets/LiveRefresh.cpp
  src/ui/widgets/Unit_MsgDialog.h src/ui/widgets/Unit_MsgDialog.cpp
  src/ui/widgets/Unit_Process.h src/ui/widgets/Unit_Process.cpp
  src/ui/widgets/TransferProgress.h src/ui/widgets/TransferProgress.cpp
  src/ui/print/ReportRun.h src/ui/print/ReportRun.cpp
  src/ui/print/ReportPreview.h src/ui/print/ReportPreview.cpp
  src/ui/print/ReportDesigner.h src/ui/print/ReportDesigner.cpp
  src/ui/print/Unit_BillReport.h src/ui/print/Unit_BillReport.cpp
  src/ui/print/Unit_PrintBarCode.h src/ui/print/Unit_PrintBarCode.cpp
  src/ui/widgets/UnitBaseForm.h src/ui/widgets/UnitBaseForm.cpp
  src/ui/widgets/WidgetPrompter.h src/ui/widgets/WidgetPrompter.cpp
  src/ui/widgets/DataGrid.h src/ui/widgets/DataGrid.cpp
  src/ui/widgets/GridExport.h src/ui/widgets/GridExport.cpp
  src/ui/widgets/DateTyping.h src/ui/widgets/DateTyping.cpp
  src/ui/widgets/Inputs.h src/ui/widgets/Inputs.cpp
  src/ui/widgets/KeywordBox.h src/ui/widgets/KeywordBox.cpp
  src/ui/widgets/PageHost.h src/ui/widgets/PageHost.cpp
  src/ui/widgets/Named.h
  src/ui/widgets/Guard.h src/ui/widgets/Guard.cpp src/ui/widgets/BarChart.h src/ui/widgets/BarChart.cpp
  src/ui/widgets/Application.h src/ui/widgets/Application.cpp
  src/ui/widgets/ProgramStyle.h src/ui/widgets/ProgramStyle.cpp
  src/ui/widgets/UnitBaseManagerForm.h src/ui/widgets/UnitBaseManagerForm.cpp
  src/ui/masterdata/UnitBaseBaseInfoManagerForm.h src/ui/masterdata/UnitBaseBaseInfoManagerForm.cpp
  src/ui/masterdata/UnitBaseBaseInfoLeftManager.h src/ui/masterdata/UnitBaseBaseInfoLeftManager.cpp
  src/ui/widgets/UnitBaseInputForm.h src/ui/widgets/UnitBaseInputForm.cpp
  src/ui/widgets/Unit_SetColVisible.h src/ui/widgets/Unit_SetColVisible.cpp
  src/ui/widgets/ClassTree.h src/ui/widgets/ClassTree.cpp
  src/ui/pickers/Unit_ClassSelect.h src/ui/pickers/Unit_ClassSelect.cpp
  src/ui/pickers/Unit_KgPinPaiColor.h src/ui/pickers/Unit_KgPinPaiColor.cpp
  src/ui/masterdata/MasterDataCommands.h src/ui/masterdata/MasterDataCommands.cpp
  src/ui/masterdata/Unit_ZlCkInfo.h src/ui/masterdata/Unit_ZlCkInfo.cpp
  src/ui/masterdata/Unit_ZlEmployee.h src/ui/masterdata/Unit_ZlEmployee.cpp
  src/ui/masterdata/Unit_ZlCustom.h src/ui/masterdata/Unit_ZlCustom.cpp
  src/ui/masterdata/Unit_ZlSp.h src/ui/masterdata/Unit_ZlSp.cpp
  src/ui/masterdata/Unit_ExcelImport.h src/ui/masterdata/Unit_ExcelImport.cpp
  src/ui/pickers/Unit_SelectEmp.h src/ui/pickers/Unit_SelectEmp.cpp
  src/ui/pickers/Unit_SelectSp.h src/ui/pickers/Unit_SelectSp.cpp
  src/ui/pickers/Unit_QueryPrice.h src/ui/pickers/Unit_QueryPrice.cpp
  src/ui/pickers/Unit_SelectDBill.h src/ui/pickers/Unit_SelectDBill.cpp
  src/ui/shell/StartUp.h src/ui/shell/StartUp.cpp
  src/ui/shell/Unit_SelectDB.h src/ui/shell/Unit_SelectDB.cpp
  src/ui/shell/UnitLogin.h src/ui/shell/UnitLogin.cpp
  src/ui/shell/UnitMain.h src/ui/shell/UnitMain.cpp
  src/ui/shell/UnitUI.h src/ui/shell/UnitUI.cpp
  src/ui/shell/Unit_SysSet.h src/ui/shell/Unit_SysSet.cpp
  src/ui/reports/Unit_ShowStockWarning.h src/ui/reports/Unit_ShowStockWarning.cpp
  src/ui/bills/BillCommands.h src/ui/bills/BillCommands.cpp
  src/ui/bills/BillGrid.h src/ui/bills/BillGrid.cpp
  src/ui/bills/UnitBaseBillForm.h src/ui/bills/UnitBaseBillForm.cpp
  src/ui/bills/Unit_StockBill.h src/ui/bills/Unit_StockBill.cpp
  src/ui/bills/Unit_BillList.h src/ui/bills/Unit_BillList.cpp
  src/ui/widgets/UnitBaseDataManager.h src/ui/widgets/UnitBaseDataManager.cpp
  src/ui/reports/UnitBaseQueryManagerForm.h src/ui/reports/UnitBaseQueryManagerForm.cpp
  src/ui/reports/ReportPage.h src/ui/reports/ReportPage.cpp
  src/ui/reports/Unit_ViewStock.h src/ui/reports/Unit_ViewStock.cpp
  src/ui/reports/Unit_InOutSum.h src/ui/reports/Unit_InOutSum.cpp
  src/ui/reports/Unit_InOutDetail.h src/ui/reports/Unit_SaleReport.h src/ui/reports/Unit_KhSum.h src/ui/reports/Unit_EmpSum.h src/ui/reports/Unit_CKJHDetail.h src/ui/reports/Unit_SXCHDetailCount.h src/ui/reports/Unit_CKCount.h src/ui/reports/Unit_XSCount.h src/ui/reports/Unit_CountNotGetMoney.h src/ui/reports/Unit_CountNotPayMoney.h src/ui/reports/Unit_SpLRSum.h src/ui/reports/Unit_BillLRSUM.h
  src/ui/reports/Unit_InOutDetailByUnit.h
  src/ui/reports/ReportCommands.h src/ui/reports/ReportCommands.cpp
  src/ui/rights/Unit_EditUser.h src/ui/rights/Unit_EditUser.cpp
  src/ui/rights/Unit_UserManager.h src/ui/rights/Unit_UserManager.cpp
  src/ui/rights/RightsCommands.h src/ui/rights/RightsCommands.cpp
  src/ui/maintenance/Unit_InitSys.h src/ui/maintenance/Unit_InitSys.cpp
  src/ui/maintenance/Unit_SQL.h src/ui/maintenance/Unit_SQL.cpp
  src/ui/maintenance/MaintenanceCommands.h src/ui/maintenance/MaintenanceCommands.cpp
  src/ui/shell/Unit_NetConfig.h src/ui/shell/Unit_NetConfig.cpp
)
target_link_libraries(vnui PUBLIC vncore vnprint Qt6::Widgets Qt6::Gui Qt6::PrintSupport)
# The program's own icons (drawn for it, SVG); the desktop's icon theme comes first.
file(GLOB VN_ICON_FILES RELATIVE ${CMAKE_SOURCE_DIR}/resources/icons CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/resources/icons/*.svg)
list(TRANSFORM VN_ICON_FILES PREPEND resources/icons/)
qt_add_resources(vnui vn_icons PREFIX /icons BASE resources/icons FILES ${VN_ICON_FILES})
