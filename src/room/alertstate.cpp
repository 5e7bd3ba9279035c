/*
 * Keeps one alert's request and its reading direction for the copies made from it.
 */
#include "alertstate.h"

namespace tarnelo {

void AlertTemplate::prepare(const AlertRequest &request, bool arabic)
{
    m_request = request;
    m_rightToLeft = arabic;
}

} // namespace tarnelo
