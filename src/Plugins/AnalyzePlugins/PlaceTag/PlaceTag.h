#pragma once
// PlaceTag: find location, find date and GPS position in three columns.

#include "AnalysisPlugin.h"

class piPlaceTag : public cAnalysisPluginBase {
public:
    explicit piPlaceTag(IApp* app);

    void Execute(cStomachPattern& pattern, const cImage& image, std::string pictureFile) override;
    optPanel* GetOptionPanel(wxWindow* parent) override;

    // logicalName: "Location", "Date" or "GPS".
    std::string GetColumnName(const std::string& logicalName) const;
    void SetColumnName(const std::string& logicalName, const std::string& column);
    void LoadSettings();

private:
    // The member for a logical name, and its settings key when asked.
    std::string& Column(const std::string& logicalName, const char** key = nullptr);

    std::string ColLocation;
    std::string ColDate;
    std::string ColGPS;
};

// The find date as stored: "%Y-%m-%d".
std::string FormatFindDate(int year, int month, int day);
