namespace orvane::test {}
