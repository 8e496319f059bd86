#pragma once

// Registers the main-menu command of the operators page.
void RegisterRightsCommands();
