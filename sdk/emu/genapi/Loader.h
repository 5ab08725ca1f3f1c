// Reading device descriptions: files, ZIP archives, XML parsing and building a map's nodes.
#ifndef CORV_EMU_GENAPI_LOADER_H
#define CORV_EMU_GENAPI_LOADER_H

#include <string>

#include "NodeImpl.h"

namespace Corvantis
{
    namespace GenApi
    {
        namespace engine
        {
            struct XmlText
            {
                std::string text;
                std::string name; // file name, or a description of where the text came from
            };

            XmlText ReadXmlFile(const std::string &path);
            XmlText ReadZipFile(const std::string &path);
            XmlText ReadZipData(const void *data, size_t size);

            // Builds the nodes of the description (with the injected one merged in, when given)
            // and adds them to the empty map. Throws without touching the map on any error.
            void LoadDescription(const std::shared_ptr<MapCore> &core, const XmlText &xml, const XmlText *inject);

            // Document-level tools.
            std::string MergeDescriptions(const XmlText &target, const XmlText &inject);
            std::string ExtractSubtree(const XmlText &xml, const XmlText *inject, const std::string &root);
            std::string ApplyStyleSheet(const XmlText &xml, const std::string &styleSheetPath);
            void WriteTextFile(const std::string &path, const std::string &text);
        } // namespace engine
    } // namespace GenApi
} // namespace Corvantis

#endif
