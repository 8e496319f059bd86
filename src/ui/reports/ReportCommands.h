#pragma once

// The menu commands of the stock view and the stock reports.
void RegisterReportCommands();
