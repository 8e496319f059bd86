#pragma once

// Registers the main-menu commands of the maintenance windows that exist so far.
void RegisterMaintenanceCommands();
