"""A group of Python tests whose one method lost its test_ prefix: unittest
runs nothing and says OK."""
import unittest


class Renamed(unittest.TestCase):
    def fails_when_run(self):
        self.fail("a test that never runs")
