// How a page asks the root view to show the other page.

/** Shows the home page with true, the explorer page with false. */
export type SetShowHome = (showHome: boolean) => void
