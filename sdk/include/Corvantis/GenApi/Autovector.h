/*
 * Declares two small vectors, one of int64_t and one of double, that wrap std::vector behind
 * exported classes. Their public interface is only indexing, size, push_back and a read-only
 * data() pointer, and the two classes differ only in element type.
 */
#ifndef CORVANTIS_GENAPI_AUTOVECTOR_H
#define CORVANTIS_GENAPI_AUTOVECTOR_H

#include <vector>

#include "Types.h"

namespace Corvantis
{
    namespace GenApi
    {
        // Value lists returned by GetListOfValidValues. operator[] checks its index and
        // throws Corvantis::Exception (CORVANTIS_ERR_GENICAM_OUT_OF_RANGE) past the end.
        class CORV_API int64_autovector_t
        {
          public:
            int64_autovector_t();
            // Explicit, so a bare size_t never converts to a vector by accident.
            explicit int64_autovector_t(size_t uiSize);
            int64_autovector_t(const int64_autovector_t &obj);
            int64_autovector_t &operator=(const int64_autovector_t &obj);
            virtual ~int64_autovector_t();

            int64_t &operator[](size_t uiIndex);
            const int64_t &operator[](size_t uiIndex) const;
            size_t size() const;
            void push_back(int64_t Value);
            // Points into m_vec, so a push_back that grows the vector leaves it dangling; the same
            // holds for references returned by operator[].
            const int64_t *data() const { return m_vec.data(); }

          private:
            std::vector<int64_t> m_vec;
        };

        class CORV_API double_autovector_t
        {
          public:
            double_autovector_t();
            explicit double_autovector_t(size_t uiSize);
            double_autovector_t(const double_autovector_t &obj);
            double_autovector_t &operator=(const double_autovector_t &obj);
            virtual ~double_autovector_t();

            double &operator[](size_t uiIndex);
            const double &operator[](size_t uiIndex) const;
            size_t size() const;
            void push_back(double Value);
            const double *data() const { return m_vec.data(); }

          private:
            std::vector<double> m_vec;
        };
    } // namespace GenApi
} // namespace Corvantis

#endif
