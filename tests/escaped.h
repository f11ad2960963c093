// Reads a text node's protected escaped copy, for tests
#ifndef ORRERY_TESTS_ESCAPED_H
#define ORRERY_TESTS_ESCAPED_H

#include <orrery/scenes/node2d>
#include <string>

// A pointer to the protected member, formed through a derived class, reaches it on
// any text node without pretending the node is of another type
struct textaccess : orrery::nodes::text {
    static const std::string& escaped(const orrery::nodes::text& t) { return t.*(&textaccess::result); }
};

inline const std::string& escaped(const orrery::nodes::text& t) { return textaccess::escaped(t); }

#endif  // ORRERY_TESTS_ESCAPED_H
