#pragma once

class IniFile;
struct MatrixProfile;
class Links;
class Prompts;
class MainView;
struct LiveControls;

// What the main window hands to the pieces it builds: the three settings files, the two
// profiles, the links, the dialogs, the main window itself and the published control values.
// Everything here is owned by MainWindow and lives for the whole run.
struct AppContext
{
    IniFile &SaveIni;
    IniFile &ConfigIni;
    IniFile &ConfigVGAIni;
    MatrixProfile &sd;
    MatrixProfile &hd;
    Links &links;
    Prompts &prompts;
    MainView &view;
    LiveControls &live;
};
