#pragma once

// Registers the main-menu commands of the master-data windows that exist so far.
void RegisterMasterDataCommands();
