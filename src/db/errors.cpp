/*
 * Fills in the database layer's two exceptions; an empty full report is replaced by the short
 * message, so both accessors agree.
 */
#include "db/errors.h"

namespace db {

DatabaseError::DatabaseError(const std::string& message, std::string sqlstate, std::string fullMessage)
    : std::runtime_error(message),
      m_sqlstate(std::move(sqlstate)),
      m_fullMessage(fullMessage.empty() ? message : std::move(fullMessage))
{
}

UsageError::UsageError(const QString& message) : std::runtime_error(message.toStdString()) {}

}  // namespace db
