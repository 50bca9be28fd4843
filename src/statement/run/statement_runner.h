#pragma once
// The statement run's state that lives as long as the statement window.
namespace quira {

class StatementRunner {
public:
    virtual ~StatementRunner() = default;
};

}  // namespace quira
